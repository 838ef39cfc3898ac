# The dependency rule of the forms, checked on the sources:
#   - a subsystem form (fuel/, transport/, waybills/) includes the data module,
#     the form base (forms/), the UI base, the grid and the report writer, and
#     its own folder's files; never the main window (fmMain.h, its pages, its
#     menu table), a core form (core/fm*.h), start-up (app/), or a file of
#     another subsystem's folder;
#   - the core (core/ and core/forms/) includes nothing of a subsystem folder,
#     nor start-up, with no exception: the main window opens a subsystem's form
#     through the form registry, and start-up (app/AppStart.*, above the
#     subsystems) registers every subsystem's forms.
# Run: cmake -DSOURCE_DIR=<checkout> -P check-form-dependencies.cmake
# Fails listing every include that breaks the rule.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(subsystems fuel transport waybills)
set(window_headers fmMain.h FuelPage.h TransportPage.h MainMenus.h)
file(GLOB startup_files RELATIVE ${SOURCE_DIR}/app ${SOURCE_DIR}/app/*.h)
set(broken "")

# The include targets written "..." in a file.
function(quoted_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(result "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" target "${line}")
    list(APPEND result "${target}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

foreach(sub ${subsystems})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${sub}/*.h ${SOURCE_DIR}/${sub}/*.cpp)
  set(others ${subsystems})
  list(REMOVE_ITEM others ${sub})
  foreach(file ${sources})
    get_filename_component(dir ${file} DIRECTORY)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
    quoted_includes(${file} targets)
    foreach(target ${targets})
      get_filename_component(name ${target} NAME)
      set(why "")
      if(EXISTS ${dir}/${target})
        # a file of the form's own folder
      elseif(target MATCHES "^app/" OR (NOT target MATCHES "/" AND name IN_LIST startup_files))
        set(why "start-up")
      elseif(target MATCHES "^core/" OR NOT target MATCHES "/")
        # a header of the core, by its bare name or with core/
        if(name IN_LIST window_headers)
          set(why "the main window")
        elseif(name MATCHES "^fm")
          set(why "a core form")
        endif()
      endif()
      foreach(other ${others})
        if(target MATCHES "^${other}/")
          set(why "a file of the ${other} subsystem")
        endif()
      endforeach()
      if(why)
        list(APPEND broken "${rel}: #include \"${target}\" (${why})")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every file of the core, at any depth. An include names a subsystem's file
# with its folder ("fuel/FuelForms.h") or by its bare name when no file of the
# core has that name; start-up likewise ("app/AppStart.h", "AppStart.h").
file(GLOB_RECURSE core_sources ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp)
foreach(file ${core_sources})
  get_filename_component(dir ${file} DIRECTORY)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  quoted_includes(${file} targets)
  foreach(target ${targets})
    set(why "")
    if(EXISTS ${dir}/${target} OR EXISTS ${SOURCE_DIR}/core/${target})
      # a file of the core
    elseif(target MATCHES "^app/" OR (NOT target MATCHES "/" AND target IN_LIST startup_files))
      set(why "start-up, which is above the core")
    else()
      foreach(sub ${subsystems})
        if(target MATCHES "^${sub}/" OR (NOT target MATCHES "/" AND EXISTS ${SOURCE_DIR}/${sub}/${target}))
          set(why "the core opens the ${sub} subsystem's forms through the registry")
        endif()
      endforeach()
    endif()
    if(why)
      list(APPEND broken "${rel}: #include \"${target}\" (${why})")
    endif()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "The form dependency rule is broken (docs/FORMS.md):\n  ${text}")
endif()
message(STATUS "The form dependency rule holds")
