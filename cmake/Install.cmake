# Installing the package: the programs side by side in bin (fieldprg starts burnunit and
# loadlink from its own folder), HELP.DAT in the package's data folder, a manual page for each
# program; and a Debian package made with CPack, with the files Debian asks for (stripped
# programs, manual pages and changelog compressed, a copyright file).
foreach(program fieldprg burnunit loadlink promtool radiosim pontosim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(EXISTS ${PROJECT_SOURCE_DIR}/data/HELP.DAT)
  install(FILES ${PROJECT_SOURCE_DIR}/data/HELP.DAT DESTINATION ${CMAKE_INSTALL_DATADIR}/rzn6000)
endif()

# Compressed as Debian keeps them: gzip at its best, without the name and time stamp.
find_program(RZN_GZIP gzip REQUIRED)
function(rzn_gzip_files source_files out_dir out_var)
  set(outputs)
  foreach(source IN LISTS source_files)
    get_filename_component(name ${source} NAME)
    set(out ${out_dir}/${name}.gz)
    add_custom_command(OUTPUT ${out}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
                       COMMAND ${RZN_GZIP} -9nc ${source} > ${out}
                       DEPENDS ${source} VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()

file(GLOB RZN_MAN_PAGES ${PROJECT_SOURCE_DIR}/man/*.1)
rzn_gzip_files("${RZN_MAN_PAGES}" ${CMAKE_BINARY_DIR}/man RZN_MAN_PAGES_GZ)
set(RZN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/rzn6000-fieldprg)
rzn_gzip_files(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${CMAKE_BINARY_DIR}/doc RZN_CHANGELOG_GZ)
add_custom_target(rzn_install_docs ALL DEPENDS ${RZN_MAN_PAGES_GZ} ${RZN_CHANGELOG_GZ})
install(FILES ${RZN_MAN_PAGES_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RZN_CHANGELOG_GZ} ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${RZN_DOC_DIR})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "rzn6000-fieldprg")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "RZN6000 radio service <service@rzn6000.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "field programming of RZN6000 two-way radios")
# The lines under the summary (CPack puts the summary above them), at most 80 characters each.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "fieldprg enters a customer's order, computes the radio's personality-PROM
image and lists it; burnunit and loadlink write the image into the radio over
the serial line. promtool computes, lists and checks images in batch; radiosim
and pontosim simulate a radio and its interface box on a virtual serial line.")
set(CPACK_DEBIAN_PACKAGE_SECTION "hamradio")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")  # configure with -DCMAKE_INSTALL_PREFIX=/usr for the package
include(CPack)
