# Runs check_includes.cmake on small trees that carry the project's own layer table
# (docs/architecture.md) and checks its verdict: a tree that follows the table passes,
# and each way of breaking it fails with a message naming the file at fault.
# Run as: cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch folder> -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "SOURCE_DIR and WORK_DIR must be set")
endif()

set(failures 0)
include("${CMAKE_CURRENT_LIST_DIR}/verdict.cmake")

# layering_case(NAME EXPECT MESSAGE FILE INCLUDE [FILE INCLUDE ...]): each FILE under
# src/ is written with one #include of INCLUDE ("-" for none); EXPECT is pass or fail,
# and a failing run must print MESSAGE.
function(layering_case name expect expected_message)
  set(tree "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}/docs")
  file(COPY "${SOURCE_DIR}/docs/architecture.md" DESTINATION "${tree}/docs")
  set(files ${ARGN})
  list(LENGTH files count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET files ${i} path)
    list(GET files ${j} include)
    set(text "// fixture\n")
    if(NOT include STREQUAL "-")
      set(text "#include \"${include}\"\n")
    endif()
    file(WRITE "${tree}/src/${path}" "${text}")
  endforeach()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" -P "${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check_verdict("${name}" "${expect}" "${expected_message}" result out)
endfunction()

layering_case(downward_includes_pass pass ""
  show/show_set.h -
  ui/myform.h -
  platform/ole/ole_view.h -
  platform/file/file.h -
  player/view.cc show/show_set.h
  player/frmshow.cc platform/ole/ole_view.h
  platform/os/system_os.cc platform/file/file.h
  platform/imaging/image_decoder.cc platform/file/file.h
  platform/table/table_file.cc platform/file/file.h
  show/frame.cc frame.h
  show/frame.h -)
layering_case(show_including_ui_fails fail
  "src/show/frame.cc: includes \"ui/myform.h\" of src/ui, which src/show may not use"
  ui/myform.h -
  show/frame.cc ui/myform.h)
layering_case(engine_including_shell_fails fail
  "src/platform/table/dbf.cc: includes \"app/log.h\" of src/app"
  app/log.h -
  platform/table/dbf.cc app/log.h)
# The surfaces open their files through the file layer, never through the engine,
# and the file layer lies below the engine.
layering_case(imaging_including_the_engine_fails fail
  "src/platform/imaging/image_decoder.cc: includes \"platform/table/table.h\" of src/platform/table"
  platform/table/table.h -
  platform/imaging/image_decoder.cc platform/table/table.h)
layering_case(file_layer_including_the_engine_fails fail
  "src/platform/file/file.cc: includes \"platform/table/status.h\" of src/platform/table"
  platform/table/status.h -
  platform/file/file.cc platform/table/status.h)
layering_case(platform_group_names_only_its_members fail
  "src/ui/view.cc: includes \"platform/media/media_player.h\" of src/platform/media"
  platform/media/media_player.h -
  ui/view.cc platform/media/media_player.h)
layering_case(header_not_beside_fails fail
  "src/show/frame.cc: includes \"window_render.h\", which is not beside it"
  render/window_render.h -
  show/frame.cc window_render.h)
layering_case(playback_core_including_a_widget_fails fail
  "src/playback/sequencer.cc: includes \"player/frmshow.h\" of src/player, which src/playback may not use"
  player/frmshow.h -
  playback/sequencer.cc player/frmshow.h)
layering_case(folder_outside_the_table_fails fail
  "src/gadgets/gadget.cc: src/gadgets is in no row of the layer table"
  gadgets/gadget.cc -)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layering case(s) went wrong")
endif()
