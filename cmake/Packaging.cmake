# Installing and packaging: `cmake --install` puts the programs, their manual pages and a
# sample folder under the prefix (default /usr/local); `cpack -G DEB` makes the Debian package
# call-sentinel from the same rules, with /usr as its prefix.
include(GNUInstallDirs)

# Every program answers --version with the package's version.
foreach(program cs cs_modemsim cs_show_record cs_make_sample)
  target_compile_definitions(${program} PRIVATE CS_VERSION="${PROJECT_VERSION}")
endforeach()

# --- programs: the door and the editor under their own names, the tools under names that
# cannot clash in a shared bin folder ---
install(TARGETS cs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The sample maker is cs-demo's helper, not a command of its own.
set(CS_LIBEXEC_DIR ${CMAKE_INSTALL_LIBEXECDIR}/call-sentinel)
foreach(triple "cs_modemsim:cs-modemsim:${CMAKE_INSTALL_BINDIR}"
               "cs_show_record:cs-show-record:${CMAKE_INSTALL_BINDIR}"
               "cs_make_sample:cs-make-sample:${CS_LIBEXEC_DIR}")
  string(REPLACE ":" ";" triple "${triple}")
  list(GET triple 0 target)
  list(GET triple 1 installed)
  list(GET triple 2 folder)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${folder} RENAME ${installed})
  # install(PROGRAMS) is not stripped by --strip as targets are: do it here.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/${installed}\")
    endif()")
endforeach()
# The demonstration: a sample board and one whole session against the simulator.
configure_file(${CMAKE_SOURCE_DIR}/tools/cs-demo.in ${CMAKE_BINARY_DIR}/tools/cs-demo @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/tools/cs-demo DESTINATION ${CMAKE_INSTALL_BINDIR})

# --- manual pages: scdoc sources in man/, turned into roff and compressed as Debian does ---
find_program(SCDOC_PROGRAM scdoc REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)
# Builds and installs the pages; each renders without warnings in the tests.
function(cs_man_pages target)
  set(outputs)
  foreach(page ${ARGN})
    set(source ${CMAKE_SOURCE_DIR}/man/${page}.scd)
    set(roff ${CMAKE_BINARY_DIR}/man/${page})
    add_custom_command(
      OUTPUT ${roff} ${roff}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${SCDOC_PROGRAM} < ${source} > ${roff}
      COMMAND ${GZIP_PROGRAM} -9nc ${roff} > ${roff}.gz
      DEPENDS ${source}
      COMMENT "Manual page ${page}"
      VERBATIM)
    list(APPEND outputs ${roff}.gz)
    string(REGEX MATCH "[0-9]$" section ${page})
    install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    if(CS_BUILD_TESTS)
      add_test(NAME man_page_${page}
               COMMAND ${CMAKE_SOURCE_DIR}/tests/package/render_man.sh ${roff}.gz)
    endif()
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
cs_man_pages(cs_man_pages cs.1 cs-demo.1 cs-modemsim.1 cs-show-record.1 cs.cfg.5 cs-files.5)

# The editor: whether its target exists is known only once every folder is read, wherever the
# root adds it, so its rules are made at the end of the root folder.
function(cs_package_editor)
  if(NOT TARGET cscfg)
    return()
  endif()
  target_compile_definitions(cscfg PRIVATE CS_VERSION="${PROJECT_VERSION}")
  install(TARGETS cscfg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  cs_man_pages(cs_man_page_cscfg cscfg.1)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL cs_package_editor)

# --- a sample folder to copy from: CS.CFG with the defaults, CSPHONE.CTL, a welcome file ---
install(DIRECTORY ${CMAKE_SOURCE_DIR}/sample/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/call-sentinel/sample)

# --- what Debian asks of every package's documentation folder ---
set(CS_DOC_BUILD ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(
  OUTPUT ${CS_DOC_BUILD}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CS_DOC_BUILD}
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CS_DOC_BUILD}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(cs_package_docs ALL DEPENDS ${CS_DOC_BUILD}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CS_DOC_BUILD}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/call-sentinel)

# --- the Debian package ---
set(CPACK_PACKAGE_NAME call-sentinel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Call-Sentinel developers")
set(CPACK_PACKAGE_CONTACT "Call-Sentinel developers <call-sentinel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call-back verification door for Remote Access BBSes")
# The summary above is the synopsis line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Call-Sentinel verifies the phone numbers of callers to a Remote Access\n\
bulletin board: the BBS starts the door cs for a caller, who is briefed,\n\
hung up on and called back through a Hayes modem; after two passwords the\n\
caller's security level is raised in EXITINFO.BBS. The modem line is a\n\
serial device or a network serial port (RFC 2217, as ser2net serves).\n\
.\n\
The package holds the door cs with its set-up check (cs --check), the\n\
settings editor cscfg, the demonstration cs-demo (a sample board and one\n\
whole session against the modem simulator cs-modemsim), the record viewer\n\
cs-show-record, manual pages and a sample folder.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs need are found by dpkg-shlibdeps, not written here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
# Only the install rules above go into the package (no test programs, no headers).
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
