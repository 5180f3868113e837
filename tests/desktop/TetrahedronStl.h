#pragma once
// A binary STL of a tetrahedron with no symmetry, so that any change of a
// vertex shows in a file written back.

#include <QByteArray>
#include <QtGlobal>

inline QByteArray TetrahedronStl()
{
  const float v[4][3] = {{0, 0, 0}, {30, 0, 0}, {0, 20, 0}, {0, 0, 10}};
  const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  QByteArray bytes(80, '\0');
  auto put32 = [&](const void* p) { bytes.append(static_cast<const char*>(p), 4); };
  const quint32 count = 4;
  put32(&count);
  for (const auto& f : faces) {
    const float normal[3] = {0, 0, 0};
    for (float n : normal)
      put32(&n);
    for (int corner : f)
      for (float c : v[corner])
        put32(&c);
    bytes.append(2, '\0');
  }
  return bytes;
}
