# A Debian package of the installed files: kelsit, kelsit-cli, kelsit-viewer,
# their icons, .desktop files and AppStream metainfo, the recordings' MIME type,
# man pages, kelsit-cli's bash completion and the documents Debian asks for in
# /usr/share/doc/kelsit. Library dependencies come from dpkg-shlibdeps; the
# Qt platform plugins are loaded at run time, so they are named here. Without
# the desktop program there is no package to make: kelsit-cli still installs
# with cmake --install.
if(NOT KELSIT_BUILD_GUI)
  message(STATUS "KELSIT_BUILD_GUI is OFF: no Debian package")
  return()
endif()
set(KELSIT_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

# Man pages and the changelog are installed compressed, as Debian policy wants.
set(KELSIT_COMPRESSED)
foreach(source kelsit.1 kelsit-cli.1 kelsit-viewer.1 changelog)
  set(compressed ${CMAKE_BINARY_DIR}/packaging/${source}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${KELSIT_PACKAGING}/${source} > ${compressed}
    DEPENDS ${KELSIT_PACKAGING}/${source}
    COMMENT "Compressing ${source}")
  list(APPEND KELSIT_COMPRESSED ${compressed})
endforeach()
add_custom_target(kelsit-package-documents ALL DEPENDS ${KELSIT_COMPRESSED})
# The install rules and cpack build nothing: whatever was built (./run.sh
# builds the three programs alone), the documents they install come with the
# programs.
foreach(program kelsit kelsit-cli kelsit-viewer)
  add_dependencies(${program} kelsit-package-documents)
endforeach()

install(FILES ${CMAKE_BINARY_DIR}/packaging/kelsit.1.gz ${CMAKE_BINARY_DIR}/packaging/kelsit-cli.1.gz
  ${CMAKE_BINARY_DIR}/packaging/kelsit-viewer.1.gz DESTINATION share/man/man1)
install(FILES ${KELSIT_PACKAGING}/copyright ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/kelsit)
# The package is native (no Debian revision), so its changelog is changelog.gz.
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/kelsit)
install(FILES ${KELSIT_PACKAGING}/invalid.drovane.kelsit.metainfo.xml
  ${KELSIT_PACKAGING}/invalid.drovane.kelsit.viewer.metainfo.xml DESTINATION share/metainfo)
# The recordings' MIME type, which the viewer's .desktop file names, so that a
# file manager offers to open them with it.
install(FILES ${KELSIT_PACKAGING}/kelsit-mime.xml DESTINATION share/mime/packages RENAME kelsit.xml)

# The compiler's version notes in the programs' .comment section are of no use
# to a user; Debian's own packages strip them too.
foreach(program kelsit kelsit-cli kelsit-viewer)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\" COMMAND_ERROR_IS_FATAL ANY)")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelsit)
set(CPACK_PACKAGE_VENDOR "Drovane Data Ltd.")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RKM1 data logger utility: extraction, CSV conversion, schedules, calibration")
# One string, wrapped as a Debian description's lines are.
set(CPACK_PACKAGE_DESCRIPTION
    "Extracts the RKM1 logger's recordings from its USB drive and converts them\n\
into CSV files, edits the logger's recording schedules and writes calibration\n\
requests. Provides the desktop program kelsit, the recordings viewer\n\
kelsit-viewer, which plots a survey's potentials, waveforms and GPS track,\n\
profiles a survey along chainage, compares it with a baseline survey and\n\
writes its report as a PDF, and the command-line program kelsit-cli, whose\n\
list, info and export commands tell what is on the logger, sum up a recording\n\
and export recordings as KML, GPX, XLSX or CSV, and whose check command judges\n\
a survey before leaving the site: gaps, standing still, coverage, the\n\
criterion and, against a baseline survey, the polarisation shift.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Drovane Data Ltd. <support@drovane.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The extraction's "open the folder afterwards" starts xdg-open; bash-completion
# loads kelsit-cli's completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, bash-completion")
set(CPACK_STRIP_FILES ON)
include(CPack)
