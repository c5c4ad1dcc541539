/*
 * Turns result codes into readable text and keeps a per-thread text describing the last failure.
 * ResultText always shows the code as eight hex digits and adds words when the table knows the
 * code. SetLastErrorText and GetLastErrorText store and read the failure text; other modules, such
 * as the module cache, set it when they fail.
 */
#include "platform/com/Result.h"

#include <cstdio>
#include <utility>

namespace com {
namespace {

// Pairs a result code with the words ResultText shows for it.
struct Known {
  HRESULT code;
  const char* words;
};

// Where two codes share a number, the words name both meanings.
constexpr Known kKnown[] = {
    {S_OK, "success"},
    {S_FALSE, "success, answer no"},
    {E_UNEXPECTED, "unexpected failure"},
    {E_NOTIMPL, "not implemented"},
    {E_NOINTERFACE, "no such interface"},
    {E_POINTER, "invalid pointer"},
    {E_FAIL, "unspecified failure"},
    {E_OUTOFMEMORY, "out of memory"},
    {E_INVALIDARG, "invalid argument"},
    {CLASS_E_NOAGGREGATION, "class does not support aggregation"},
    {CLASS_E_CLASSNOTAVAILABLE, "class not available from this module"},
    {REGDB_E_CLASSNOTREG, "class not registered"},
    {SELFREG_E_TYPELIB, "the type library could not be registered, or no such connection"},
    {SELFREG_E_CLASS, "the classes could not be registered, or too many connections"},
    {CONNECT_E_CANNOTCONNECT, "the sink does not support the event interface"},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called on this thread"},
    {CO_E_CLASSSTRING, "invalid class string or program identifier"},
    {MK_E_UNAVAILABLE, "no running object of this class"},
    {DISP_E_UNKNOWNINTERFACE, "unknown interface identifier"},
    {DISP_E_MEMBERNOTFOUND, "member not found"},
    {DISP_E_PARAMNOTFOUND, "parameter not found"},
    {DISP_E_TYPEMISMATCH, "type mismatch"},
    {DISP_E_UNKNOWNNAME, "unknown name"},
    {DISP_E_NONAMEDARGS, "named arguments not supported"},
    {DISP_E_BADVARTYPE, "bad variant type"},
    {DISP_E_EXCEPTION, "exception occurred"},
    {DISP_E_OVERFLOW, "value out of range"},
    {DISP_E_BADINDEX, "invalid index"},
    {DISP_E_BADPARAMCOUNT, "wrong number of arguments"},
    {TYPE_E_ELEMENTNOTFOUND, "element not found"},
    {TYPE_E_LIBNOTREGISTERED, "type library not registered"},
    {TYPE_E_CANTLOADLIBRARY, "type library cannot be loaded"},
    {STG_E_INVALIDFUNCTION, "invalid stream function"},
    {STG_E_INVALIDPOINTER, "invalid stream pointer"},
    {STG_E_MEDIUMFULL, "stream full"},
    {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "module not found"},
    {HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), "module lacks an expected export"},
    {HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT), "not a loadable module"},
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "file not found"},
    {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "access denied"},
};

// Per thread, so one thread's failure text is never seen or overwritten by another; each thread
// starts with an empty string.
thread_local std::string t_lastErrorText;

}  // namespace

std::string ResultText(HRESULT hr) {
  char number[16];
  // The cast prints the bits unsigned, so failure codes show as hex and not as negative numbers.
  // The buffer holds "0x", eight digits and the terminator. A code the table lacks, say 0x1A,
  // gives just "0x0000001A".
  std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(hr));
  for (const Known& known : kKnown) {
    // A linear scan where the first entry with an equal code wins.
    if (known.code == hr) return std::string(number) + " (" + known.words + ")";
  }
  return number;
}

// A copy of the calling thread's text; success does not clear it, so it may describe an earlier
// failure.
std::string GetLastErrorText() {
  return t_lastErrorText;
}

// Replaces any earlier text rather than adding to it.
void SetLastErrorText(std::string text) {
  t_lastErrorText = std::move(text);
}

}  // namespace com
