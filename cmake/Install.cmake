# Installing the package: the programs side by side in bin (fieldprg starts burnunit and
# loadlink from its own folder), HELP.DAT in the package's data folder, a manual page for each
# program; and a Debian package made with CPack.
foreach(program fieldprg burnunit loadlink promtool radiosim pontosim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(EXISTS ${PROJECT_SOURCE_DIR}/data/HELP.DAT)
  install(FILES ${PROJECT_SOURCE_DIR}/data/HELP.DAT DESTINATION ${CMAKE_INSTALL_DATADIR}/rzn6000)
endif()

file(GLOB RZN_MAN_PAGES ${PROJECT_SOURCE_DIR}/man/*.1)
install(FILES ${RZN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "rzn6000-fieldprg")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "RZN6000 radio service <service@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Field programming of RZN6000 two-way radios")
set(CPACK_PACKAGE_DESCRIPTION
    "fieldprg enters a customer's order, computes the radio's personality-PROM image and lists\n"
    "it; burnunit and loadlink write the image into the radio over the serial line.")
set(CPACK_DEBIAN_PACKAGE_SECTION "hamradio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")  # configure with -DCMAKE_INSTALL_PREFIX=/usr for the package
include(CPack)
