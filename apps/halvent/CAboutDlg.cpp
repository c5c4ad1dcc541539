/*
 * Builds the about box from its template, which FindProgramDialog finds for IDD_ABOUTBOX.
 */
#include "apps/halvent/CAboutDlg.h"

#include "apps/halvent/HalventResources.h"

namespace halvent {

CAboutDlg::CAboutDlg() : user::Dialog(*FindProgramDialog(IDD_ABOUTBOX)) {}

}  // namespace halvent
