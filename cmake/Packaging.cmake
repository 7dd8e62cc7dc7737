# A Debian package of the installed files: kelsit, kelsit-cli, the icon and the
# .desktop file. Library dependencies come from dpkg-shlibdeps; the Qt platform
# plugins are loaded at run time, so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelsit)
set(CPACK_PACKAGE_VENDOR "Drovane Data Ltd.")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RKM1 data logger utility: extraction, CSV conversion, schedules, calibration")
set(CPACK_PACKAGE_DESCRIPTION
    "Extracts the RKM1 logger's recordings from its USB drive and converts them into CSV files, "
    "edits the logger's recording schedules and writes calibration requests. "
    "Provides the desktop program kelsit, the recordings viewer kelsit-viewer (plots of the "
    "potentials over time and along the line, waveforms and the GPS track) and the command-line "
    "program kelsit-cli.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Drovane Data Ltd. <support@drovane.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)
