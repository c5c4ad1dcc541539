/*
 * Constructs the about box from the dialog template that IDD_ABOUTBOX selects.
 */
#include "apps/quorbit/CAboutDlg.h"

#include "apps/quorbit/QuorbitResources.h"

namespace quorbit {

// The lookup's result is dereferenced, so that template must exist.
CAboutDlg::CAboutDlg() : user::Dialog(*FindProgramDialog(IDD_ABOUTBOX)) {}

}  // namespace quorbit
