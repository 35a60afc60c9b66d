# SPDX-License-Identifier: MIT
#
# textdes_warnings: the warning flags every target of the project builds with.
add_library(textdes_warnings INTERFACE)
if(MSVC)
  target_compile_options(textdes_warnings INTERFACE /W4 $<$<BOOL:${TEXTDES_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(textdes_warnings INTERFACE -Wall -Wextra -Wpedantic
    $<$<BOOL:${TEXTDES_WARNINGS_AS_ERRORS}>:-Werror>)
endif()
