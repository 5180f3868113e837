/*
 * Hands a request to an importer or exporter made for that one call; a null request returns false,
 * and filePerObject chooses between one file and many.
 */
#include "PointCloudFileIO.h"

#include "twImportExportData.h"
#include "twPointCloudExporter.h"
#include "twPointCloudImporter.h"

bool PointCloudFileIO::Import(twImportExportData* request)
{
  return request && twPointCloudImporter(app_).Import(*request, twPointCloudImporter::Format::Columns);
}

bool PointCloudFileIO::Export(twImportExportData* request)
{
  return request && twPointCloudExporter(app_, *request, request->filePerObject != 0).Export();
}
