/*
 * Refuses every export, posting a notice first unless the request is null.
 */
#include "SLCFileIO.h"

#include "twFileNotices.h"

bool SLCFileIO::Export(twImportExportData* request)
{
  if (!request)
    return false;
  twFileNotice::PostNoneWritten(app_, *request);
  return false;
}
