# The verdict of one case of a check's own test, for check_includes_test.cmake
# and check_viewer_links_test.cmake. Called from the case's function, after
# the check ran with its status in RESULT_VAR and its output in OUT_VAR: the
# case passes when EXPECT is pass and the check passed, or when EXPECT is
# fail, the check failed and its output holds MESSAGE. A case that goes
# wrong is printed and counted in the caller's caller's `failures`.
macro(check_verdict name expect expected_message result_var out_var)
  set(ok TRUE)
  if("${expect}" STREQUAL "pass" AND NOT ${${result_var}} EQUAL 0)
    set(ok FALSE)
  elseif("${expect}" STREQUAL "fail")
    string(FIND "${${out_var}}" "${expected_message}" at)
    if(${${result_var}} EQUAL 0 OR at EQUAL -1)
      set(ok FALSE)
    endif()
  endif()
  if(ok)
    message(STATUS "${name}: ${expect} as expected")
  else()
    message("${name}: expected to ${expect} (${expected_message}), got status "
            "${${result_var}}:\n${${out_var}}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endmacro()
