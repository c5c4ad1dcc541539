# The Debian package of the installed suite (./dev package): CPack's DEB
# generator, dependencies found from the shared libraries by dpkg-shlibdeps,
# and a postinst that reloads the udev rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Varnex maintainers <maintainers@varnex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "programs that take turns on a 128 x 64 USB display module")
set(CPACK_PACKAGE_DESCRIPTION
    "Varnex drives a small USB graphic display module (IO-Warrior chip, five LEDs,\
 RC5 remote receiver): a display server and an arbitration control, the home\
 screen Halvent, the file picker Quorbit, and the virtual module varnex-lcd for\
 users without the hardware.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text on the display; xdg-open for documents the file picker opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
