# Builds the .NET side of the save-file interoperability tests (mono) and tells data_tests
# where it is. Without mono the tests report themselves skipped.
find_program(SPROUT_MCS mcs)
find_program(SPROUT_MONO mono)
if(TARGET data_tests AND SPROUT_MCS AND SPROUT_MONO)
    set(interop_dir ${CMAKE_BINARY_DIR}/tests/interop)
    # The assembly is named Sprout: the library name our writer records.
    add_custom_command(
        OUTPUT ${interop_dir}/Sprout.exe
        COMMAND ${CMAKE_COMMAND} -E make_directory ${interop_dir}
        COMMAND ${SPROUT_MCS} -nologo -warnaserror -out:${interop_dir}/Sprout.exe
                ${CMAKE_CURRENT_LIST_DIR}/SaveInterop.cs
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/SaveInterop.cs
        COMMENT "Compiling the save-file interoperability program with mcs")
    add_custom_target(sprout_save_interop ALL DEPENDS ${interop_dir}/Sprout.exe)
    add_dependencies(data_tests sprout_save_interop)
    target_compile_definitions(data_tests PRIVATE SPROUT_MONO="${SPROUT_MONO}"
                                                  SPROUT_INTEROP_EXE="${interop_dir}/Sprout.exe")
endif()
