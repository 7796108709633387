# Extra wiring for data_tests: the sprout-save tool they run, the .NET interoperability
# program, and the fuzz target (only with SPROUT_FUZZ).
if(TARGET data_tests AND TARGET sprout-save)
    add_dependencies(data_tests sprout-save)
    target_compile_definitions(data_tests PRIVATE SPROUT_SAVE_TOOL="$<TARGET_FILE:sprout-save>")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/interop/Interop.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fuzz/Fuzz.cmake)
