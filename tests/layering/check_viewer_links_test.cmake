# Runs check_viewer_links.cmake on small build files and checks its verdict:
# clean links pass; a program that links a forbidden library, or that has no
# link step at all, fails with a message naming it.
# Run as: cmake -DWORK_DIR=<scratch folder> -P check_viewer_links_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT WORK_DIR)
  message(FATAL_ERROR "WORK_DIR must be set")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures 0)
include("${CMAKE_CURRENT_LIST_DIR}/verdict.cmake")

# A build statement of Ninja's form linking `libraries` into `target`.
function(link_step out target libraries)
  set(${out} "build bin/${target}: CXX_EXECUTABLE_LINKER__${target}_Release main.o | deps\n  FLAGS = -O2\n  LINK_LIBRARIES = ${libraries}\n  OBJECT_DIR = x\n" PARENT_SCOPE)
endfunction()

# links_case(NAME EXPECT MESSAGE TEXT): runs the check on TEXT for the
# programs viewer and viewer-tool; a failing run must print MESSAGE.
function(links_case name expect expected_message text)
  set(file "${WORK_DIR}/${name}.ninja")
  file(WRITE "${file}" "${text}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DNINJA_FILE=${file}" "-DTARGETS=viewer,viewer-tool"
            "-DFORBIDDEN=orv_studio_forms,orv_genealogy"
            -P "${CMAKE_CURRENT_LIST_DIR}/check_viewer_links.cmake"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check_verdict("${name}" "${expect}" "${expected_message}" result out)
endfunction()

link_step(viewer viewer "src/ui/liborv_ui.a  src/app/liborv_app.a  -lQt6Widgets")
link_step(tool viewer-tool "src/render/liborv_render.a  src/ui/liborv_ui.a")
link_step(studio_tests studio_forms_tests "src/studio/forms/liborv_studio_forms.a  src/ui/liborv_ui.a")
link_step(viewer_studio viewer "src/ui/liborv_ui.a  src/studio/forms/liborv_studio_forms.a  src/app/liborv_app.a")
link_step(tool_genealogy viewer-tool "src/genealogy/liborv_genealogy.a")
link_step(viewer_msvc viewer "src\\ui\\orv_ui.lib  src\\studio\\forms\\orv_studio_forms.lib")
link_step(viewer_near viewer "src/studio/forms/liborv_studio_forms_extra.a  src/ui/liborv_ui.a")

# Another program's libraries do not count, whichever comes first.
links_case(clean_links_pass pass "" "${studio_tests}${viewer}${tool}")
links_case(clean_links_after_a_studio_program_pass pass "" "${viewer}${studio_tests}${tool}")
links_case(viewer_linking_the_forms_fails fail "viewer links orv_studio_forms"
  "${viewer_studio}${tool}")
links_case(tool_linking_genealogy_fails fail "viewer-tool links orv_genealogy"
  "${viewer}${tool_genealogy}")
links_case(viewer_linking_the_forms_on_windows_fails fail "viewer links orv_studio_forms"
  "${viewer_msvc}${tool}")
# A library whose name only begins like a forbidden one is another library.
links_case(longer_name_passes pass "" "${viewer_near}${tool}")
# A program the build no longer links cannot pass by being absent.
links_case(missing_program_fails fail "viewer-tool: no link step" "${viewer}${studio_tests}")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the link check went wrong")
endif()
