# Unity builds of the test programs. Most test files are small and spend most
# of their compile time parsing the same Qt, GoogleTest and standard headers;
# compiling a batch of them as one translation unit parses those headers once
# per batch. FOLIVANT_UNITY turns it on (CI's clean builds); developers'
# builds keep one object per file, so that an edit rebuilds one file.
#
# The folder libraries stay one object per file: they are static libraries,
# and a program takes from them only the objects it needs. A batch object
# would bring its neighbours' code along, and with it calls into folders the
# program does not link (the peer programs of the tests link only app/).
#
# A batch must compile to the same program as its files one by one. Files
# that could change a neighbour's meaning are compiled on their own: those
# named in FOLIVANT_UNITY_ALONE below, which is kept by this rule:
#  - a file whose anonymous-namespace or static names (helpers, constants,
#    types) repeat a name of an earlier file of the same target: in one batch
#    the two would clash or, worse, overload each other silently;
#  - a file with a `using namespace` at file scope, which would reach into
#    the files after it;
#  - a file that includes Xlib, whose macros (None, Bool, Status …) would
#    rename its neighbours' names.
# The rule does not depend on how the files fall into batches, so adding a
# file cannot join two of these in one batch.

option(FOLIVANT_UNITY "Compile the test programs in batches of files" OFF)
set(FOLIVANT_UNITY_BATCH_SIZE 8 CACHE STRING "Files per translation unit in a unity build")

set(FOLIVANT_UNITY_ALONE
  # Repeat an earlier file's file-local names.
  tests/app/lf_list_files_test.cpp
  tests/app/ratings_import_clear_test.cpp
  tests/app/read_write_file_test.cpp
  tests/app/remembered_lists_test.cpp
  tests/app/startup_processes_test.cpp
  tests/app/work_folders_test.cpp
  tests/authoring/zip_road_test.cpp
  tests/containers/ace_reader_test.cpp
  tests/containers/container_member_steps_test.cpp
  tests/containers/engine_document_opening_test.cpp
  tests/containers/entry_output_test.cpp
  tests/containers/loose_pictures_test.cpp
  tests/containers/opening_engine_test.cpp
  tests/containers/pre_extraction_processes_test.cpp
  tests/containers/pre_extraction_test.cpp
  tests/containers/rar_backend_test.cpp
  tests/containers/rar_header_names_test.cpp
  tests/containers/traditional_encryption_test.cpp
  tests/containers/unreduce_test.cpp
  tests/filters/crop_margins_test.cpp
  tests/filters/differential_test.cpp
  tests/filters/normalize_colors_test.cpp
  tests/filters/simple_filters_test.cpp
  tests/filters/smooth_test.cpp
  tests/filters/threads_test.cpp
  tests/imaging/mem_dc_test.cpp
  tests/imaging/page_filters_test.cpp
  tests/imaging/page_preparation_test.cpp
  tests/imaging/picture_rotation_test.cpp
  tests/imaging/plain_jpeg_decode_test.cpp
  tests/imaging/thumbnail_generator_test.cpp
  tests/mainwindow/double_page_commands_test.cpp
  tests/mainwindow/keyboard_dispatch_test.cpp
  tests/mainwindow/layout_option_commands_test.cpp
  tests/mainwindow/main_window_page_view_gui_test.cpp
  tests/mainwindow/main_window_scrolling_gui_test.cpp
  tests/mainwindow/main_window_viewer_gui_test.cpp
  tests/mainwindow/page_mouse_gui_test.cpp
  tests/mainwindow/page_preparation_commands_test.cpp
  tests/mainwindow/reading_memory_gui_test.cpp
  tests/mainwindow/screen_style_dialog_gui_test.cpp
  tests/mainwindow/side_page_list_gui_test.cpp
  tests/mainwindow/side_panel_layout_test.cpp
  tests/mainwindow/unreadable_pages_gui_test.cpp
  tests/mainwindow/window_layout_test.cpp
  tests/media/mpris_windows_gui_test.cpp
  tests/media/title_text_test.cpp
  tests/platform/open_dialogs_gui_test.cpp
  tests/text/translation_tables_test.cpp
  tests/viewer/page_refresh_test.cpp
  tests/viewer/transition_plan_test.cpp
  # `using namespace` at file scope.
  tests/app/extraction_child_exit_test.cpp
  tests/app/instance_handoff_test.cpp
  tests/app/main_window_hook_gui_test.cpp
  tests/app/program_windows_test.cpp
  tests/app/toolkit_warm_up_gui_test.cpp
  tests/imaging/first_page_head_start_test.cpp
  tests/imaging/go_to_page_test.cpp
  tests/imaging/page_cache_test.cpp
  tests/imaging/page_loading_test.cpp
  tests/imaging/page_renumbering_test.cpp
  tests/imaging/spread_detection_test.cpp
  tests/imaging/viewing_session_test.cpp
  tests/mainwindow/main_window_wiring_gui_test.cpp
  tests/platform/file_dialog_gui_test.cpp
  tests/platform/folder_picker_gui_test.cpp
  # Xlib.
  tests/support/x_display.cpp)

# folivant_unity(TARGET)
# Called where TARGET is made: the files' properties belong to that folder.
function(folivant_unity target)
  if(NOT FOLIVANT_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${FOLIVANT_UNITY_BATCH_SIZE})
  list(TRANSFORM FOLIVANT_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE alone)
  set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
