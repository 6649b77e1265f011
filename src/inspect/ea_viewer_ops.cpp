// The EA routines: reading a path's whole list, its size, copying and
// removing.
#include "core/runtime/messages.h"
#include "inspect/ea_viewer.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// Moves a path's extended attributes as whole FEA2LISTs through DosQueryPathInfo and
// DosSetPathInfo. Removal uses the same SetList call as copying, with a list of one entry. The
// copying and removing routines report a failure themselves and also return its code, while
// ReadAllEAs and EaSize show nothing.
constexpr int PATH_SHOWN = 60;

std::string PathShown(std::string_view path) { return FitPath(path, PATH_SHOWN); }

APIRET QueryList(std::string_view path, FEA2LIST& list) {
  EAOP2 eaop;
  eaop.fpFEA2List = &list;
  return DosQueryPathInfo(path, FIL_QUERYALLEAS, eaop);
}

APIRET SetList(std::string_view path, FEA2LIST& list) {
  EAOP2 eaop;
  eaop.fpFEA2List = &list;
  return DosSetPathInfo(path, FIL_QUERYEASIZE, eaop, DSPI_WRTTHRU);
}

}  // namespace

APIRET ReadAllEAs(std::string_view path, std::vector<FEA2>& eas) {
  eas.clear();
  FEA2LIST list;
  if (APIRET rc = QueryList(path, list)) return rc;
  return Fea2ListParse(list, eas) ? NO_ERROR : ERROR_EA_LIST_INCONSISTENT;
}

uint32_t EaSize(std::string_view path) {
  FILESTATUS4 info;
  // The list's own length field accounts for 4 bytes of cbList, so 4 or less means there are no
  // EAs.
  if (DosQueryPathInfo(path, FIL_QUERYEASIZE, info) != NO_ERROR || info.cbList <= 4) return 0;
  return info.cbList;
}

APIRET CopyEAs(std::string_view source, std::string_view target) {
  if (EaSize(source) == 0) return NO_ERROR;
  FEA2LIST list;
  if (APIRET rc = QueryList(source, list)) {
    ReportError(rc, "Get EAs||" + PathShown(source));
    return rc;
  }
  APIRET rc = SetList(target, list);
  if (rc != NO_ERROR) ReportError(rc, "Set EAs||" + PathShown(target));
  return rc;
}

APIRET RemoveEA(std::string_view path, const FEA2& ea) {
  // Setting an EA with an empty value deletes it, so only the flags and the name are carried over.
  FEA2 empty;
  empty.fEA = ea.fEA;
  empty.name = ea.name;
  FEA2LIST one = Fea2ListBuild({empty});
  APIRET rc = SetList(path, one);
  if (rc != NO_ERROR) ReportError(rc, ea.name);
  return rc;
}

APIRET RemoveAllEAs(std::string_view path) {
  std::vector<FEA2> eas;
  if (APIRET rc = ReadAllEAs(path, eas)) {
    ReportError(rc, "Get EAs||" + PathShown(path));
    return rc;
  }
  // The first failure ends the loop; EAs removed before it stay removed.
  for (const FEA2& ea : eas)
    if (APIRET rc = RemoveEA(path, ea)) return rc;
  return NO_ERROR;
}
