# Installation of the project's programs: the binary into bin and, generated
# at build time from its --help and --version, its manual page, compressed
# as Debian wants it (gzip -9n: no name or time stamp inside). Sections the
# help text has not (KEYS, FILES, SEE ALSO) come from packaging/man/TARGET.h2m
# when it exists (help2man's --include format).
#   orv_install_program(TARGET "one-line description")
# Included by the folders that define programs; a tool added later calls it
# beside its add_executable.
# GNUInstallDirs sets some of its folders (the manual's) in the including
# folder's scope only, so every includer includes it.
include(GNUInstallDirs)
include_guard(GLOBAL)

find_program(ORV_HELP2MAN help2man)
find_program(ORV_GZIP gzip)
if((NOT ORV_HELP2MAN OR NOT ORV_GZIP) AND NOT CMAKE_CROSSCOMPILING)
  message(WARNING "help2man or gzip not found: no manual pages (Debian packages help2man, gzip)")
endif()

function(orv_install_program target description)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT ORV_HELP2MAN OR NOT ORV_GZIP OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(page "${CMAKE_BINARY_DIR}/man/${target}.1")
  set(include "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/man/${target}.h2m")
  set(include_args "")
  set(include_depends "")
  if(EXISTS "${include}")
    set(include_args "--include=${include}")
    set(include_depends "${include}")
  endif()
  add_custom_command(
    OUTPUT "${page}" "${page}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
    COMMAND ${ORV_HELP2MAN} --no-info --section=1 "--name=${description}" ${include_args}
            "--output=${page}" "$<TARGET_FILE:${target}>"
    COMMAND ${ORV_GZIP} -9nf -k "${page}"
    DEPENDS ${target} ${include_depends}
    COMMENT "Manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}_manpage ALL DEPENDS "${page}.gz")
  install(FILES "${page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
