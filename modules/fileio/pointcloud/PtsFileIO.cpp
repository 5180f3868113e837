/*
 * Runs the shared point-cloud importer in its Pts format and the shared exporter; a null request
 * returns false before either is made.
 */
#include "PtsFileIO.h"

#include "twImportExportData.h"
#include "twPointCloudExporter.h"
#include "twPointCloudImporter.h"

bool PtsFileIO::Import(twImportExportData* request)
{
  return request && twPointCloudImporter(app_).Import(*request, twPointCloudImporter::Format::Pts);
}

bool PtsFileIO::Export(twImportExportData* request)
{
  return request && twPointCloudExporter(app_, *request, true).Export();
}
