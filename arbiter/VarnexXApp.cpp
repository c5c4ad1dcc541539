#include "arbiter/internal/VarnexXApp.h"

#include "arbiter/VarnexXIds.h"
#include "arbiter/internal/CVarnexXCtrl.h"
#include "arbiter/internal/CVarnexXPropPage.h"
#include "arbiter/internal/VarnexXResources.h"

namespace arbiter {
namespace {

std::vector<com::ClassRegistration> ModuleClasses() {
  // CVarnexXCtrlFactory: the control, insertable, with its toolbox picture
  // and the misc status the containers read.
  com::ClassRegistration control{
      .clsid = kClsidVarnexX,
      .description = LoadModuleString(IDS_VARNEXX),
      .progId = kProgIdVarnexX,
      .create = &CVarnexXCtrl::CreateInstance,
      .extra = {{"Control", "", ""},
                {"Insertable", "", ""},
                {"ToolboxBitmap32", "", "$MODULE, " + std::to_string(IDB_VARNEXX)},
                {"MiscStatus", "", "0"},
                {"MiscStatus\\1", "", std::to_string(kMiscStatus)}},
  };
  // CVarnexXPropPageFactory: the page's registration takes only its class
  // identifier and type name (its program identifier, "VARNEXX.VarnexXPropPage.1",
  // is not written).
  com::ClassRegistration page{
      .clsid = kClsidVarnexXPropPage,
      .description = LoadModuleString(IDS_VARNEXX_PPG),
      .create = &CVarnexXPropPage::CreateInstance,
      .withTypeLib = false,
  };
  return {control, page};
}

}  // namespace

const com::TypeLibDesc& VarnexXLibrary() {
  static const com::TypeLibDesc library{
      kLibidVarnexX,
      "VARNEXXLib",
      kVersionMajor,
      kVersionMinor,
      "VarnexX ActiveX Control module",
      {&CVarnexXCtrl::Interface(), &CVarnexXCtrl::EventInterface()},
      {},
      {{kClsidVarnexX,
        "VarnexX",
        "VarnexX Control",
        com::kCoclassCreatable | com::kCoclassControl,
        {{&CVarnexXCtrl::Interface(), com::kImplDefault},
         {&CVarnexXCtrl::EventInterface(), com::kImplDefault | com::kImplSource}}}},
  };
  return library;
}

// CVarnexXApp: made when the module is loaded; its start-up and exit do only
// the framework's work (announcing the library, counting objects).
com::ServerModule g_theApp(&VarnexXLibrary(), ModuleClasses());

com::ServerModule& VarnexXModule() {
  return g_theApp;
}

}  // namespace arbiter

VARNEX_COM_SERVER_EXPORTS(arbiter::VarnexXModule())
