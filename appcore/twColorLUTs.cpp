/*
 * Hands out colour tables by id, filling a standard one from its text file on the first request
 * and keeping it, so a failed load is not tried again.
 */
#include "twColorLUTs.h"

#include "twStringConv.h"

#include <cstdio>

const wchar_t* twColorLUTs::FileName(int table_id)
{
  switch (table_id) {
    case 0x80007: return L"GreyScaleLUT.dat";
    case 0x80008: return L"RGBFalseColorLUT.dat";
    case 0x80009: return L"BGRFalseColorLUT.dat";
    case 0x8000A: return L"TemperatureColorLUT.dat";
    default: return L"";
  }
}

const twVec3f* twColorLUTs::Get(int table_id)
{
  // Held through the load as well, so two threads asking first for one id cannot both read the
  // file.
  std::lock_guard<std::mutex> guard(mutex_);
  auto& slot = tables_[table_id];
  if (!slot) {
    slot = std::make_unique<Table>();
    Load(table_id, *slot);
  }
  return slot->data();
}

void twColorLUTs::Load(int table_id, Table& table) const
{
  const std::wstring name = FileName(table_id);
  if (name.empty())
    return;
  const std::string path = twWideToUtf8(folder_ + L"/Texture/" + name);
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file)
    return;
  int count = 0;
  if (std::fscanf(file, "%d", &count) == 1) {
    // A count of 5000 reads 4096 entries; zero or less reads none.
    if (count > kEntries)
      count = kEntries;
    for (int i = 0; i < count; ++i) {
      float r, g, b;
      if (std::fscanf(file, "%f %f %f", &r, &g, &b) != 3)
        break;  // a short file leaves the rest black
      table[i] = {r, g, b};
    }
  }
  std::fclose(file);
}
