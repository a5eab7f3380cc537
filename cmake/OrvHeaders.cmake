# orv_export_headers(TARGET): the library's include root holds only its own
# folder, under its path from src/ (orv_show: "show/...", orv_table:
# "platform/table/..."). A source sees the headers of its own library and of
# the libraries it links, so an include of a library it does not link fails
# to compile. The root is a folder of the build with one link to the sources.
function(orv_export_headers target)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  # Made anew at each configure, so a build folder reused for another checkout
  # never points at the old sources.
  file(REMOVE "${root}/${folder}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
