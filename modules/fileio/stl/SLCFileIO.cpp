#include "SLCFileIO.h"

#include "twApp.h"
#include "twFileNotices.h"
#include "twImportExportData.h"
#include "twSceneContents.h"
#include "twStringConv.h"

#include <algorithm>
#include <string>
#include <string_view>

bool SLCFileIO::Export(twImportExportData* request)
{
  if (!request || !app_)
    return false;
  const twSceneContents held = twSceneContents::Of(app_->GetDataBaseMgr());
  if (held.Any()) {
    const char16_t* units = request->path;
    const size_t length = std::find(units, units + twImportExportData::kPathUnits, u'\0') - units;
    twFileNotice::PostNotCarried(app_, twFileNotice::kNotCarried,
                                 twUtf16ToWide(std::u16string_view(units, length)), held);
  }
  return false;
}
