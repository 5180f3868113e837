/*
 * Keeps the kernel's settings by numeric id, one map for each kind of value, and writes the
 * start-up defaults into them. The maps are independent, so the same id can hold a value in
 * several: 0x71000 has both a vec3f and a vec4f default. ResetDefaults must run before the
 * defaults can be read; until then an unset id gives a neutral value. Each getter and setter holds
 * mutex_ for its own duration, while the helpers StoreText and TableLocked rely on their caller
 * holding it. Strings and byte tables are handed out as pointers into the store, so their lifetime
 * matters to callers.
 */
#include "twAppFlags.h"

#include <cstring>
#include <cwchar>

namespace {

// Start-up defaults, as inclusive id ranges.
struct IdRange {
  // Both ends belong to the range: {0x10105, 0x10107} covers three ids, and a single id is written
  // twice.
  int first, last;
};
// Counting ranges give every id its own number, so one row replaces many.
struct LongRange {
  int first, last;
  int32_t value;
  // For 0x2000B to 0x2006F with value 1245184, id 0x2000B gets 1245184, 0x2000C gets 1245185 and
  // the last of the 101 ids gets 1245284.
  bool counting;  // value + (id - first) instead of one value for the range
};
struct FloatRange {
  int first, last;
  // Shared by the whole range: 0x40008 to 0x4000F puts 180 into eight ids.
  float value;
};
struct Vec3Range {
  int first, last;
  // Copied to each id of the range, so 0x60003 to 0x6000A become eight separate entries of (0, 0,
  // -1) that can later be changed one by one.
  twVec3f value;
};
struct Vec4Range {
  int first, last;
  // Shared by the range as in Vec3Range; 0x70012 to 0x70017 fills six ids.
  twVec4f value;
};

// bool: 85 true, 200 false
const IdRange kBoolTrue[] = {
    {0x10100, 0x10100}, {0x10105, 0x10107}, {0x1010F, 0x1010F}, {0x1011F, 0x1011F}, {0x10123, 0x10123},
    {0x10125, 0x10125}, {0x10128, 0x10128}, {0x1012B, 0x1012C}, {0x1012E, 0x10130}, {0x10133, 0x10135},
    {0x1013C, 0x1013C}, {0x10141, 0x10141}, {0x10143, 0x10147}, {0x1014B, 0x1014B}, {0x1014F, 0x1014F},
    {0x10200, 0x10200}, {0x10209, 0x1020F}, {0x10211, 0x10212}, {0x10A02, 0x10A03}, {0x10B00, 0x10B01},
    {0x10B03, 0x10B03}, {0x10C01, 0x10C01}, {0x10D00, 0x10D00}, {0x10D02, 0x10D03}, {0x10D06, 0x10D07},
    {0x10D0A, 0x10D0B}, {0x10E00, 0x10E02}, {0x10F01, 0x10F01}, {0x11001, 0x11001}, {0x11005, 0x11005},
    {0x12100, 0x12101}, {0x12105, 0x12105}, {0x1210A, 0x1210A}, {0x1210E, 0x1210F}, {0x12111, 0x12113},
    {0x12205, 0x12205}, {0x1220C, 0x1220C}, {0x12211, 0x12212}, {0x13004, 0x13004}, {0x13008, 0x13008},
    {0x15000, 0x15000}, {0x15003, 0x15004}, {0x15008, 0x15008}, {0x1500A, 0x1500A}, {0x18000, 0x18000},
    {0x19000, 0x19004}, {0x19008, 0x19008}, {0x1A002, 0x1A002}, {0x1A009, 0x1A009}, {0x1B000, 0x1B000},
};
// An unset flag reads false anyway, but these ids must be listed so that a reset turns back a flag
// that was switched on. An id in neither list, such as 0x10005, is left as it is by a reset.
const IdRange kBoolFalse[] = {
    {0x10001, 0x10004}, {0x10006, 0x10008}, {0x10101, 0x10103}, {0x10108, 0x10108}, {0x1010A, 0x1010E},
    {0x10110, 0x10114}, {0x10117, 0x10119}, {0x1011C, 0x1011C}, {0x10120, 0x10120}, {0x10122, 0x10122},
    {0x10124, 0x10124}, {0x10126, 0x10126}, {0x10129, 0x1012A}, {0x1012D, 0x1012D}, {0x10131, 0x10132},
    {0x10136, 0x1013B}, {0x1013D, 0x1013F}, {0x10142, 0x10142}, {0x10149, 0x1014A}, {0x1014C, 0x1014C},
    {0x1014E, 0x1014E}, {0x10158, 0x10190}, {0x10201, 0x10208}, {0x10210, 0x10210}, {0x10A00, 0x10A01},
    {0x10B02, 0x10B02}, {0x10B04, 0x10B04}, {0x10C00, 0x10C00}, {0x10C02, 0x10C02}, {0x10D01, 0x10D01},
    {0x10D04, 0x10D04}, {0x10D0D, 0x10D0D}, {0x10F00, 0x10F00}, {0x11000, 0x11000}, {0x11004, 0x11004},
    {0x11006, 0x1100B}, {0x12102, 0x12104}, {0x12106, 0x12109}, {0x1210B, 0x1210D}, {0x12110, 0x12110},
    {0x12114, 0x12115}, {0x12200, 0x12204}, {0x12206, 0x1220B}, {0x1220D, 0x12210}, {0x12213, 0x12217},
    {0x13000, 0x13000}, {0x13002, 0x13003}, {0x13005, 0x13007}, {0x15001, 0x15002}, {0x15005, 0x15007},
    {0x15009, 0x15009}, {0x17000, 0x17004}, {0x18001, 0x18001}, {0x18100, 0x18102}, {0x19005, 0x19007},
    {0x19009, 0x19009}, {0x1A000, 0x1A001}, {0x1A003, 0x1A008}, {0x1A00A, 0x1A00B},
};
// long: 186
const LongRange kLongs[] = {
    {0x20000, 0x20000, 0, false}, {0x20001, 0x20001, 1, false}, {0x20002, 0x20002, 2, false}, {0x20003,
    0x20003, 3, false}, {0x20004, 0x20009, 1, false}, {0x2000A, 0x2000A, 0, false}, {0x2000B, 0x2006F,
    1245184, true}, {0x20070, 0x20070, 0, false}, {0x20071, 0x20071, 2, false}, {0x20072, 0x20072, 0,
    false}, {0x20073, 0x20073, 1, false}, {0x20074, 0x20074, -1, false}, {0x20075, 0x20076, 0, false},
    {0x20077, 0x20077, 2, false}, {0x20078, 0x20078, 3, false}, {0x20079, 0x20079, 0, false}, {0x2007A,
    0x2007A, 1, false}, {0x2007B, 0x2007C, -1, false}, {0x2007D, 0x2007D, 0, false}, {0x2007E, 0x2007E, 100,
    false}, {0x2007F, 0x20081, 0, false}, {0x20082, 0x20082, 1, false}, {0x20083, 0x20083, 0, false},
    {0x20084, 0x20084, 100, false}, {0x20088, 0x2008A, 0, false}, {0x2008B, 0x2008B, 2, false}, {0x2008C,
    0x2008C, 3, false}, {0x2008D, 0x2008D, 10, false}, {0x21000, 0x21001, 2, false}, {0x21002, 0x21002, 4,
    false}, {0x21003, 0x21003, 5, false}, {0x21004, 0x21006, 1, false}, {0x21007, 0x21007, 10, false},
    {0x21008, 0x2100B, 0, false}, {0x2100C, 0x2100C, -1, false}, {0x22000, 0x22002, 0, false}, {0x24000,
    0x24000, 1, false}, {0x24001, 0x24001, 5, false}, {0x24002, 0x24002, 0, false}, {0x25000, 0x25000, 3,
    false}, {0x26000, 0x26000, 3, false}, {0x27000, 0x27000, 1048576, false}, {0x27001, 0x27001, 1376256,
    false}, {0x27002, 0x27003, 0, false}, {0x27004, 0x27004, 4194304, false}, {0x27006, 0x27006, 3145728,
    false}, {0x27008, 0x27008, 2097152, false}, {0x28000, 0x28000, 0, false}, {0x28001, 0x28001, 900,
    false}, {0x28002, 0x28002, 0, false}, {0x28003, 0x28003, 1, false}, {0x29001, 0x29001, 2, false},
    {0x29002, 0x29002, 100, false}, {0x29003, 0x29003, 4096, false}, {0x29004, 0x29004, 100, false},
    {0x29005, 0x29005, 900, false}, {0x29006, 0x29006, 6, false}, {0x29007, 0x29007, 1, false}, {0x29008,
    0x29008, 0, false}, {0x2A000, 0x2A000, 0, false}, {0x2A001, 0x2A001, 10, false}, {0x2A002, 0x2A002, 0,
    false}, {0x2A003, 0x2A003, 4096, false}, {0x2A004, 0x2A004, 2048, false}, {0x2A005, 0x2A005, 0, false},
    {0x2F000, 0x2F000, 0, false},
};
// float: 102
const FloatRange kFloats[] = {
    {0x40000, 0x40000, 0.0f}, {0x40001, 0x40001, 2.0f}, {0x40002, 0x40007, 0.0f}, {0x40008, 0x4000F,
    180.0f}, {0x40010, 0x40017, 1.0f}, {0x40018, 0x40027, 0.0f}, {0x40028, 0x40029, 20.0f}, {0x4002A,
    0x4002A, 30.0f}, {0x41000, 0x41000, 1.0f}, {0x42000, 0x42000, 1.0f}, {0x43000, 0x43000, 1.0f}, {0x43100,
    0x43100, 0.5f}, {0x43101, 0x43101, 0.15f}, {0x43102, 0x43102, 0.35f}, {0x43103, 0x43106, 1.0f},
    {0x44000, 0x44000, 1.0f}, {0x44001, 0x44001, 0.0f}, {0x44002, 0x44002, 1.0f}, {0x44003, 0x44003, 20.0f},
    {0x44004, 0x44004, 0.0f}, {0x44005, 0x44007, 1.0f}, {0x44009, 0x44009, 1.0f}, {0x4400A, 0x4400A, 2.0f},
    {0x4400B, 0x4400B, 4.0f}, {0x4400C, 0x4400C, 0.05f}, {0x4400D, 0x4400D, 0.1f}, {0x4400E, 0x4400E, 0.5f},
    {0x4400F, 0x44010, 1.0f}, {0x44011, 0x44011, 0.8f}, {0x45000, 0x45001, 1.0f}, {0x45002, 0x45006, 2.0f},
    {0x45007, 0x45007, 0.0f}, {0x46000, 0x46000, 1e-08f}, {0x46001, 0x46001, 0.0f}, {0x47000, 0x47000,
    1.0f}, {0x49000, 0x49000, 0.0f}, {0x4A000, 0x4A000, 40.0f}, {0x4A001, 0x4A001, 26.31579f}, {0x4A002,
    0x4A002, 40.0f}, {0x4A003, 0x4A003, 2.0f}, {0x4A00A, 0x4A00A, 45.0f}, {0x4A00B, 0x4A00B, -28.0f},
    {0x4A00C, 0x4A00D, 0.0f}, {0x4B000, 0x4B000, 207.0f}, {0x4B001, 0x4B001, 271.0f}, {0x4B002, 0x4B005,
    0.0f}, {0x4B008, 0x4B009, 1.0f}, {0x4B00A, 0x4B00D, 0.0f},
};
// vec3f: 63
const Vec3Range kVec3s[] = {
    {0x60000, 0x60000, {0.015686f, 0.298039f, 0.5960784f}}, {0x60001, 0x60001, {0.09f, 0.462745f,
    0.784313f}}, {0x60002, 0x60002, {0.0f, 0.21176f, 0.345f}}, {0x60003, 0x6000A, {0.0f, 0.0f, -1.0f}},
    {0x6000B, 0x60012, {0.0f, 1.0f, 0.0f}}, {0x60013, 0x60014, {0.0f, 0.0f, 0.0f}}, {0x60015, 0x60015,
    {0.0f, 1.0f, 0.0f}}, {0x60016, 0x60016, {10.0f, 5.0f, 0.0f}}, {0x60017, 0x60017, {0.0f, 0.0f, 0.0f}},
    {0x60018, 0x60018, {0.0f, 1.0f, 0.0f}}, {0x61000, 0x61000, {-1e20f, -1e20f, -1e20f}}, {0x61001, 0x61001,
    {1e20f, 1e20f, 1e20f}}, {0x62000, 0x62000, {1.0f, 0.0f, 1.0f}}, {0x62001, 0x62001, {0.0f, 1.0f, 1.0f}},
    {0x62002, 0x62002, {1.0f, 0.0f, 1.0f}}, {0x62003, 0x62003, {1.0f, 1.0f, 0.0f}}, {0x62004, 0x62004,
    {0.0f, 0.5f, 0.5f}}, {0x62005, 0x62005, {0.5f, 0.0f, 0.5f}}, {0x62006, 0x62006, {1.0f, 0.0f, 0.0f}},
    {0x63000, 0x63000, {0.0f, 0.0f, 1.0f}}, {0x63001, 0x63001, {0.0f, 1.0f, 1.0f}}, {0x63002, 0x63002,
    {1.0f, 0.0f, 1.0f}}, {0x63003, 0x63003, {1.0f, 0.0f, 0.0f}}, {0x63004, 0x63004, {0.0f, 1.0f, 0.0f}},
    {0x63005, 0x63005, {0.7f, 0.6f, 0.6f}}, {0x63006, 0x63006, {1.0f, 0.0f, 0.0f}}, {0x63008, 0x63008,
    {0.0f, 1.0f, 0.0f}}, {0x63009, 0x63009, {1.0f, 1.0f, 0.0f}}, {0x6300A, 0x6300B, {0.0f, 1.0f, 1.0f}},
    {0x6300C, 0x6300C, {1.0f, 1.0f, 1.0f}}, {0x6300D, 0x6300D, {1.0f, 0.0f, 1.0f}}, {0x64000, 0x64000,
    {1.0f, 1.0f, 1.0f}}, {0x64001, 0x64001, {0.0f, 0.0f, 0.5f}}, {0x64002, 0x64002, {1.0f, 1.0f, 0.0f}},
    {0x64003, 0x64003, {0.0f, 0.0f, 0.0f}}, {0x64004, 0x64004, {0.0f, 1.0f, 0.0f}}, {0x65000, 0x65003,
    {0.0f, 0.0f, 0.0f}}, {0x65004, 0x65004, {-1e20f, -1e20f, -1e20f}}, {0x65005, 0x65005, {1e20f, 1e20f,
    1e20f}}, {0x65006, 0x65006, {-1e20f, -1e20f, -1e20f}}, {0x65007, 0x65007, {1e20f, 1e20f, 1e20f}},
    {0x71000, 0x71000, {1.0f, 1.0f, 1.0f}}, {0x71001, 0x71001, {0.0f, 1.0f, 0.0f}}, {0x71002, 0x71002,
    {1.0f, 0.0f, 0.0f}},
};
// vec4f: 54
const Vec4Range kVec4s[] = {
    {0x70000, 0x70000, {0.1f, 0.1f, 0.1f, 1.0f}}, {0x70001, 0x70001, {0.3f, 0.3f, 0.3f, 1.0f}}, {0x70002,
    0x70007, {0.1f, 0.1f, 0.1f, 1.0f}}, {0x70008, 0x70008, {0.6f, 0.6f, 0.6f, 1.0f}}, {0x70009, 0x7000F,
    {1.0f, 1.0f, 1.0f, 1.0f}}, {0x70010, 0x70010, {0.07f, 0.07f, 0.07f, 1.0f}}, {0x70011, 0x70011, {1.0f,
    1.0f, 1.0f, 1.0f}}, {0x70012, 0x70017, {0.5f, 0.5f, 0.5f, 1.0f}}, {0x70018, 0x7001F, {0.0f, 0.0f, 1.0f,
    1.0f}}, {0x70020, 0x70027, {0.0f, 0.0f, 1.0f, 0.0f}}, {0x71000, 0x71000, {1.0f, 1.0f, 1.0f, 1.0f}},
    {0x71001, 0x71001, {0.0f, 1.0f, 0.0f, 1.0f}}, {0x71002, 0x71002, {1.0f, 0.0f, 0.0f, 1.0f}}, {0x71003,
    0x71003, {0.7f, 0.7f, 1.0f, 1.0f}}, {0x71004, 0x71004, {0.0f, 0.3f, 0.0f, 1.0f}}, {0x71005, 0x71005,
    {0.6f, 0.0f, 0.0f, 1.0f}}, {0x71006, 0x71006, {1.0f, 1.0f, 0.0f, 1.0f}}, {0x71007, 0x71007, {1.0f, 0.0f,
    1.0f, 1.0f}}, {0x71100, 0x71100, {1.0f, 1.0f, 1.0f, 1.0f}}, {0x71101, 0x71101, {0.0f, 0.5f, 0.0f,
    1.0f}}, {0x71102, 0x71102, {1.0f, 0.0f, 0.0f, 1.0f}}, {0x71103, 0x71103, {0.7f, 0.7f, 1.0f, 1.0f}},
    {0x72000, 0x72000, {0.0f, 0.0f, 0.0f, 1.0f}}, {0x73000, 0x73000, {1.0f, 1.0f, 1.0f, 1.0f}},
};

// The two overloads let StoreText measure either character type. They count characters, not bytes,
// without the terminator, and must not be given null.
size_t TextLength(const char* text) { return std::strlen(text); }
size_t TextLength(const wchar_t* text) { return std::wcslen(text); }

}  // namespace

// Loads no defaults; that is left to ResetDefaults.
twAppFlags::twAppFlags() = default;

// Overwrites the listed ids and leaves all others alone, because the maps are not emptied first.
// Strings, pointers and byte tables have no defaults here and keep their contents. Unlike the
// setters, it does not tell which values changed.
void twAppFlags::ResetDefaults()
{
  // Held across all six passes, so no other thread can read a half-reset set of flags.
  std::lock_guard<std::mutex> guard(mutex_);
  for (const auto& r : kBoolTrue)
    for (int id = r.first; id <= r.last; ++id)
      bools_[id] = true;
  // Runs after the true ranges, so false would win for an id listed in both.
  for (const auto& r : kBoolFalse)
    for (int id = r.first; id <= r.last; ++id)
      bools_[id] = false;
  // The offset id - first starts at 0, so the first id of a counting range gets the base value
  // itself.
  for (const auto& r : kLongs)
    for (int id = r.first; id <= r.last; ++id)
      longs_[id] = r.counting ? r.value + (id - r.first) : r.value;
  for (const auto& r : kFloats)
    for (int id = r.first; id <= r.last; ++id)
      floats_[id] = r.value;
  for (const auto& r : kVec3s)
    for (int id = r.first; id <= r.last; ++id)
      vec3s_[id] = r.value;
  for (const auto& r : kVec4s)
    for (int id = r.first; id <= r.last; ++id)
      vec4s_[id] = r.value;
}

// Returns true only when the stored value changes, so a caller can tell a real change from a
// repeated set.
bool twAppFlags::SetBool(int id, bool value)
{
  std::lock_guard<std::mutex> guard(mutex_);
  // Indexing adds an unset id as false. Setting such an id to false therefore reports no change,
  // and setting it to true reports one.
  bool& slot = bools_[id];
  if (slot == value)
    return false;
  slot = value;
  return true;
}

bool twAppFlags::SetLong(int id, int32_t value)
{
  std::lock_guard<std::mutex> guard(mutex_);
  // An unset id starts at 0 here, so a first set to 5 answers true and a first set to 0 answers
  // false.
  int32_t& slot = longs_[id];
  if (slot == value)
    return false;
  slot = value;
  return true;
}

bool twAppFlags::SetFloat(int id, float value)
{
  std::lock_guard<std::mutex> guard(mutex_);
  float& slot = floats_[id];
  // An exact comparison with no tolerance, so the smallest difference counts as a change. NaN
  // equals nothing, itself included, so storing it reports a change every time. -0 equals 0, so
  // setting it over 0 leaves the old value.
  if (slot == value)
    return false;
  slot = value;
  return true;
}

bool twAppFlags::GetBool(int id) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  // Uses find, not indexing, because indexing would add an entry and is not possible in a const
  // method. The same holds for the other const getters.
  const auto it = bools_.find(id);
  return it != bools_.end() && it->second;
}

int32_t twAppFlags::GetLong(int id) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = longs_.find(id);
  // 0 can mean a stored 0 or an id that was never set.
  return it != longs_.end() ? it->second : 0;
}

float twAppFlags::GetFloat(int id) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = floats_.find(id);
  return it != floats_.end() ? it->second : 0.0f;
}

// Shared by the narrow and wide stores; the caller must hold mutex_. Null and empty text both
// remove the entry, so the getters answer nullptr and never an empty string.
template <class Char>
void twAppFlags::StoreText(std::map<int, Text<Char>>& store, int id, const Char* text)
{
  const size_t n = text ? TextLength(text) : 0;
  if (n == 0) {
    store.erase(id);
    return;
  }
  Text<Char>& slot = store[id];
  // The buffer is kept when the length is unchanged: "xyz" over "abc" is written in place, and a
  // pointer handed out earlier then shows the new text. "abcd" gets a new buffer of five
  // characters and frees the old one, which ends the life of earlier pointers.
  if (!slot.buffer || slot.length != n) {
    slot.buffer = std::make_unique<Char[]>(n + 1);
    slot.length = n;
  }
  // n counts characters, so it is scaled to bytes; three wide characters of four bytes each make
  // 12. The terminator is not part of n and is written separately.
  std::memcpy(slot.buffer.get(), text, n * sizeof(Char));
  slot.buffer[n] = Char(0);
}

// Narrow and wide texts live in separate maps, so setting one under an id neither changes nor
// converts the other.
void twAppFlags::SetStringA(int id, const char* text)
{
  std::lock_guard<std::mutex> guard(mutex_);
  StoreText(texts_, id, text);
}

void twAppFlags::SetString(int id, const wchar_t* text)
{
  std::lock_guard<std::mutex> guard(mutex_);
  StoreText(wide_texts_, id, text);
}

// The lock covers only the lookup. The pointer stays good until this id is set to a text of
// another length or cleared, so a caller that keeps the text needs its own copy.
const char* twAppFlags::GetStringA(int id) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = texts_.find(id);
  return it != texts_.end() ? it->second.buffer.get() : nullptr;
}

const wchar_t* twAppFlags::GetString(int id) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = wide_texts_.find(id);
  // Follows the same lifetime rule as GetStringA; nullptr means the id has no text.
  return it != wide_texts_.end() ? it->second.buffer.get() : nullptr;
}

// Stores the bare number and takes no ownership of what it may point to.
void twAppFlags::SetPointer(int id, uintptr_t value)
{
  std::lock_guard<std::mutex> guard(mutex_);
  pointers_[id] = value;
}

uintptr_t twAppFlags::GetPointer(int id) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = pointers_.find(id);
  // 0 is the answer for an unset id as well as for a stored 0.
  return it != pointers_.end() ? it->second : 0;
}

// Always overwrites and, unlike SetBool, SetLong and SetFloat, does not report whether the value
// changed.
void twAppFlags::SetVec3f(int id, const twVec3f& value)
{
  std::lock_guard<std::mutex> guard(mutex_);
  vec3s_[id] = value;
}

twVec3f twAppFlags::GetVec3f(int id) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = vec3s_.find(id);
  // Returned by value, so the caller's copy is unaffected by later sets; an unset id gives a
  // default-constructed vector.
  return it != vec3s_.end() ? it->second : twVec3f();
}

void twAppFlags::SetVec4f(int id, const twVec4f& value)
{
  std::lock_guard<std::mutex> guard(mutex_);
  vec4s_[id] = value;
}

twVec4f twAppFlags::GetVec4f(int id) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = vec4s_.find(id);
  // Returns a copy, or a default-constructed vector for an unset id, as GetVec3f does.
  return it != vec4s_.end() ? it->second : twVec4f();
}

// Finds or creates the table for an id; the caller must hold mutex_, as the name says. A new table
// maps each byte to itself, so entry 10 holds 10 until it is changed. An existing table is never
// replaced, which keeps pointers from GetByteTable good.
twAppFlags::ByteTable& twAppFlags::TableLocked(int id)
{
  auto& slot = tables_[id];
  if (!slot) {
    slot = std::make_unique<ByteTable>();
    for (int i = 0; i < 256; ++i)
      (*slot)[i] = static_cast<uint8_t>(i);
  }
  return *slot;
}

void twAppFlags::SetByteTableEntry(int id, int index, uint8_t value)
{
  std::lock_guard<std::mutex> guard(mutex_);
  // Fetched before the index is checked, so even a call with a bad index creates the table.
  ByteTable& table = TableLocked(id);
  // Indexes outside 0 to 255 are ignored; 256 or -1 changes nothing.
  if (index >= 0 && index < 256)
    table[index] = value;
}

// Not const, since the first read of an id creates its table. Without any earlier set, entry 200
// reads 200. An index out of range gives 0, which may also be a real entry.
uint8_t twAppFlags::GetByteTableEntry(int id, int index)
{
  std::lock_guard<std::mutex> guard(mutex_);
  ByteTable& table = TableLocked(id);
  return (index >= 0 && index < 256) ? table[index] : 0;
}

// Gives direct access to all 256 entries, creating the table if needed. mutex_ is released on
// return, so reads and writes through the pointer are not covered by it and callers must arrange
// their own ordering with other threads.
uint8_t* twAppFlags::GetByteTable(int id)
{
  std::lock_guard<std::mutex> guard(mutex_);
  return TableLocked(id).data();
}
