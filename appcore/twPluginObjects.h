#pragma once
// What a manager takes from the modules' factory maps.  Every call of a
// factory export builds fresh objects, so the kernel owns each object it is
// handed, whether its registry keeps it or another module's object holds
// the id, and deletes it when the manager that took it goes away.  One object
// may stand under several ids (a file-format handler under two types, in the
// import and in the export registry): it is deleted once.  Modules are never
// unloaded, so the objects' code is still loaded when they are deleted.

#include <map>
#include <set>
#include <vector>

template <class Object>
class twPluginObjects {
public:
  twPluginObjects() = default;
  twPluginObjects(const twPluginObjects&) = delete;
  twPluginObjects& operator=(const twPluginObjects&) = delete;
  ~twPluginObjects() { DeleteAll(); }

  void Adopt(Object* object)
  {
    if (object && seen_.insert(object).second)
      owned_.push_back(object);
  }

  template <class Key>
  void AdoptAll(const std::map<Key, Object*>& offered)
  {
    for (const auto& entry : offered)
      Adopt(entry.second);
  }

  // Newest first: an object taken later may refer to one taken before it
  // (a mesh manager to the point manager whose sets hold its vertices).
  void DeleteAll()
  {
    static_assert(sizeof(Object) > 0, "deleting needs the whole interface");
    while (!owned_.empty()) {
      Object* object = owned_.back();
      owned_.pop_back();
      seen_.erase(object);
      delete object;
    }
  }

private:
  std::vector<Object*> owned_;
  std::set<Object*> seen_;
};
