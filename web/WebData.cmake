# cmake -DSOURCE=data -DOUTPUT=DIR -DOGGENC=oggenc -P WebData.cmake: the data folder for the browser, the
# WAV sounds encoded as Ogg Vorbis (the game looks for .ogg there).
file(REMOVE_RECURSE ${OUTPUT})
file(COPY ${SOURCE}/ DESTINATION ${OUTPUT} PATTERN "*.wav" EXCLUDE PATTERN "README.md" EXCLUDE)
file(GLOB sounds ${SOURCE}/sounds/*.wav)
foreach(sound IN LISTS sounds)
    get_filename_component(name ${sound} NAME_WE)
    # Quality 2 (about 96 kbit/s for stereo): the synthesised clips sound the same, at a tenth of the size.
    execute_process(COMMAND ${OGGENC} --quiet -q 2 -o ${OUTPUT}/sounds/${name}.ogg ${sound}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot encode ${sound} as Ogg Vorbis")
    endif()
endforeach()
