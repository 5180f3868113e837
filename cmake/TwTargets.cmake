# Helpers that give every deliverable the same build rules.

# Static code shared by the kernel and the plug-ins.  Compiled with hidden
# visibility so that each module keeps its own private copy; such libraries
# hold stateless helpers only.
function(tw_add_shared_code name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Something the desktop program needs beside it at run time (a plug-in, the
# scanner driver, data files): building Corvane builds it.
function(tw_runtime_part)
  set_property(GLOBAL APPEND PROPERTY TW_RUNTIME_PARTS ${ARGN})
endfunction()

# Every module answers the kernel's version query.
set(TW_VERSION_SOURCE ${CMAKE_SOURCE_DIR}/sdk/twVersion.cpp)

# A plug-in module: loaded with dlopen from a folder under the plug-in root
# (Plugins, FileIO or Scanners), named without the "lib" prefix.
function(tw_add_plugin name folder)
  add_library(${name} MODULE ${ARGN} ${TW_VERSION_SOURCE})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${TW_BIN_DIR}/${folder}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/..")
  target_link_libraries(${name} PRIVATE twSdk twPlatform)
  # The product's own plug-ins, not the test modules, are what the program loads.
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/modules/" at)
  if(at EQUAL 0)
    tw_runtime_part(${name})
  endif()
endfunction()
