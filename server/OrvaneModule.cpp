#include "server/internal/OrvaneModule.h"

#include <string>

#include "server/internal/OrvaneXIds.h"
#include "server/internal/TOrvaneXControl.h"

namespace orvane {
namespace {

// The class object makes one new control per request. A control whose
// device component cannot be made is not made: the request fails with the
// reason as the error text.
HRESULT CreateOrvaneX(com::REFIID iid, void** object) {
  auto control = TOrvaneXControl::CreateWithForm(OrvaneModule());
  if (!control) {
    com::SetLastErrorText("OrvaneX: " + control.Error());
    return com::E_UNEXPECTED;
  }
  return (*control)->QueryInterface(iid, object);
}

std::vector<com::ClassRegistration> ModuleClasses() {
  com::ClassRegistration control{
      .clsid = kClsidOrvaneX,
      .description = kClassDescription,
      .progId = kProgIdOrvaneX,
      .threadingModel = "Apartment",
      .create = &CreateOrvaneX,
      .withTypeLib = true,
      .extra = {{"MiscStatus", "", "0"},
                {"MiscStatus\\1", "", std::to_string(kMiscStatus)},
                {"ToolboxBitmap32", "", "$MODULE," + std::to_string(kToolboxBitmap)},
                {"Control", "", ""},
                {"Verb", "", ""},
                {"Verb\\0", "", kPrimaryVerb}},
  };
  return {control};
}

}  // namespace

const com::TypeLibDesc& OrvaneLibrary() {
  static const com::TypeLibDesc library{
      kLibidOrvane,
      kLibraryName,
      kVersionMajor,
      kVersionMinor,
      "Orvane Bibliothek",
      {&TOrvaneXControl::Interface(), &TOrvaneXControl::EventInterface()},
      {
          {kGuidTxActiveFormBorderStyle,
           "TxActiveFormBorderStyle",
           {{"afbNone", afbNone},
            {"afbSingle", afbSingle},
            {"afbSunken", afbSunken},
            {"afbRaised", afbRaised}}},
          {kGuidTxPrintScale,
           "TxPrintScale",
           {{"poNone", poNone},
            {"poProportional", poProportional},
            {"poPrintToFit", poPrintToFit}}},
          {kGuidTxMouseButton,
           "TxMouseButton",
           {{"mbLeft", mbLeft}, {"mbRight", mbRight}, {"mbMiddle", mbMiddle}}},
          {kGuidTxHelpType, "TxHelpType", {{"htKeyword", htKeyword}, {"htContext", htContext}}},
      },
      {{kClsidOrvaneX,
        kClassName,
        kClassDescription,
        com::kCoclassCreatable | com::kCoclassControl,
        {{&TOrvaneXControl::Interface(), com::kImplDefault},
         {&TOrvaneXControl::EventInterface(), com::kImplDefault | com::kImplSource}}}},
  };
  return library;
}

// Made when the module is loaded; it announces the library to the platform
// and counts the module's objects.
com::ServerModule g_module(&OrvaneLibrary(), ModuleClasses(), com::RegistrationFailure::kFail);

com::ServerModule& OrvaneModule() {
  return g_module;
}

}  // namespace orvane

VARNEX_COM_SERVER_EXPORTS(orvane::OrvaneModule())
