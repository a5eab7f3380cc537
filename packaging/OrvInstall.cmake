# Installation of the project's programs: the binary into bin and, generated
# at build time from its --help and --version, its manual page.
#   orv_install_program(TARGET "one-line description")
# Included by the folders that define programs; a tool added later calls it
# beside its add_executable.
# GNUInstallDirs sets some of its folders (the manual's) in the including
# folder's scope only, so every includer includes it.
include(GNUInstallDirs)
include_guard(GLOBAL)

find_program(ORV_HELP2MAN help2man)
if(NOT ORV_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  message(WARNING "help2man not found: no manual pages (Debian package help2man)")
endif()

function(orv_install_program target description)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT ORV_HELP2MAN OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(page "${CMAKE_BINARY_DIR}/man/${target}.1")
  add_custom_command(
    OUTPUT "${page}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
    COMMAND ${ORV_HELP2MAN} --no-info --section=1 "--name=${description}"
            "--output=${page}" "$<TARGET_FILE:${target}>"
    DEPENDS ${target}
    COMMENT "Manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}_manpage ALL DEPENDS "${page}")
  install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
