# Precompiled headers for the sanitizer test build. Parsing the standard
# library and base/session.h (which brings every layer's state) is most of the
# time a core file takes to compile there; a target parses them once instead.
# The other builds compile each file from its own includes alone, so that a
# missing include still fails to compile there.
option(WYNDRA_PCH "Precompile the shared headers (clang)" ${WYNDRA_CLANG_TEST_BUILD})

set(WYNDRA_PCH_STANDARD <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring>
    <filesystem> <functional> <memory> <optional> <span> <string> <string_view> <utility>
    <vector>)

# wyndra_precompile(<target> [SESSION] [HEADERS <header>...])
# SESSION adds base/session.h, for targets at or above the base layer.
function(wyndra_precompile target)
  if(NOT WYNDRA_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "SESSION" "" "HEADERS")
  set(headers ${WYNDRA_PCH_STANDARD} ${arg_HEADERS})
  if(arg_SESSION)
    list(APPEND headers "${PROJECT_SOURCE_DIR}/src/base/session.h")
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Without the time stamp, a compiler cache can key on the header's content.
  target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
endfunction()
