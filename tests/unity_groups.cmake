# Groups of core test sources, each compiled as one source that includes its
# files: gtest's and the fixtures' templates are then compiled once a group
# instead of once a file, which takes well over half of the tests' compile
# time away.
#
# A file's group comes from a hash of its name, so a new file changes no other
# group. The slowest group sets the build's wall time, so a group of more than
# WYNDRA_TEST_GROUP_LINES lines compiles as as many parts as it needs, of even
# size, its files in the order of their names' hashes. A part only ever holds
# files of one group, so splitting brings no two files together that did not
# compile together before.
#
# Names that a file keeps to itself (in an anonymous namespace, static) must be
# unique within its group, all its parts together: where a part ends moves as
# files grow, so any two files of a group may meet. A clash fails to compile
# and names both files. Rename one, or list the file in WYNDRA_TESTS_ALONE to
# compile it by itself.

# wyndra_unity_groups(<out_var> <unity_dir> <sources>...)
# Writes the groups of sources (relative to this folder) into unity_dir and
# sets out_var to their paths.
function(wyndra_unity_groups out unity_dir)
  foreach(source IN LISTS ARGN)
    string(MD5 hash "${source}")
    string(SUBSTRING "${hash}" 0 6 key)
    math(EXPR group "0x${key} % ${WYNDRA_TEST_GROUPS}")
    file(READ "${CMAKE_CURRENT_SOURCE_DIR}/${source}" content)
    string(REGEX MATCHALL "\n" newlines "${content}")
    list(LENGTH newlines lines)
    list(APPEND members_${group} "${hash} ${lines} ${source}")
    if(NOT DEFINED lines_${group})
      set(lines_${group} 0)
    endif()
    math(EXPR lines_${group} "${lines_${group}} + ${lines}")
  endforeach()
  set(written)
  foreach(group RANGE 1 ${WYNDRA_TEST_GROUPS})
    math(EXPR group "${group} - 1")
    if(NOT DEFINED members_${group})
      continue()
    endif()
    list(SORT members_${group})
    math(EXPR parts "(${lines_${group}} + ${WYNDRA_TEST_GROUP_LINES} - 1) / ${WYNDRA_TEST_GROUP_LINES}")
    # A part ends at the file boundary nearest its even share of the lines.
    set(part 0)
    set(done 0)
    set(text "")
    foreach(member IN LISTS members_${group})
      string(REPLACE " " ";" fields "${member}")
      list(GET fields 1 lines)
      list(GET fields 2 source)
      # Twice the file's middle and twice the part's share, in lines.
      math(EXPR middle "2 * ${done} + ${lines}")
      math(EXPR share "2 * ${lines_${group}} * (${part} + 1) / ${parts}")
      math(EXPR last_part "${parts} - 1")
      if(part LESS last_part AND middle GREATER share AND NOT text STREQUAL "")
        list(APPEND parts_text_${group} "${text}")
        set(text "")
        math(EXPR part "${part} + 1")
      endif()
      math(EXPR done "${done} + ${lines}")
      # Relative, so that the compiler cache finds a group compiled in another clone.
      file(RELATIVE_PATH included "${unity_dir}" "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
      string(APPEND text "#include \"${included}\"\n")
    endforeach()
    if(NOT text STREQUAL "")
      list(APPEND parts_text_${group} "${text}")
    endif()
    list(LENGTH parts_text_${group} count)
    set(index 0)
    foreach(text IN LISTS parts_text_${group})
      # A group in one part keeps the name it has always had.
      if(count EQUAL 1)
        set(name "tests_${group}")
      else()
        set(name "tests_${group}_${index}")
      endif()
      math(EXPR index "${index} + 1")
      # Written only when it changes, so that configuring again rebuilds nothing.
      file(CONFIGURE OUTPUT "${unity_dir}/${name}.cpp" CONTENT "${text}")
      list(APPEND written "${unity_dir}/${name}.cpp")
    endforeach()
  endforeach()
  # The groups of an earlier split would only mislead whoever looks.
  file(GLOB stale "${unity_dir}/*.cpp")
  if(written)
    list(REMOVE_ITEM stale ${written})
  endif()
  if(stale)
    file(REMOVE ${stale})
  endif()
  set(${out} ${written} PARENT_SCOPE)
endfunction()
