# Makes the helper's own ICU data: the grapheme rules it counts characters
# with (brkitr/char.brk and the index that names it), cut out of the
# system's data library. Linking libicudata.a whole would put ICU's 30 MB
# of locale data into every copy of the helper.
# Run as a script: cmake -DARCHIVE=… -DOUT_DIR=… -DPACKAGE=icudt72l -DENTRY=icudt72 -P helper_icu_data.cmake
set(items brkitr/char.brk brkitr/root.res)
set(work ${OUT_DIR}/icu-data)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/items ${work}/package)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${work} RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "helper_icu_data: ${ARGN} failed: ${error}")
  endif()
endfunction()

# The archive's one object holds the common data as its read-only section.
run(${CMAKE_AR} x ${ARCHIVE})
file(GLOB object ${work}/${PACKAGE}_dat.o)
if(NOT object)
  message(FATAL_ERROR "helper_icu_data: ${ARCHIVE} holds no ${PACKAGE}_dat.o")
endif()
run(${CMAKE_OBJCOPY} -O binary --only-section=.rodata ${object} ${PACKAGE}.dat)

string(REPLACE ";" "\n" list "${items}")
file(WRITE ${work}/items.txt "${list}\n")
run(${ICUPKG} -x items.txt -d items ${PACKAGE}.dat)
# The rules file's other break kinds (lines, words) are left out on purpose.
run(${ICUPKG} --ignore-deps -tl -s items -a items.txt new package/${PACKAGE}.dat)
run(${GENCCODE} -a gcc -e ${ENTRY} -d ${OUT_DIR} package/${PACKAGE}.dat)
file(REMOVE_RECURSE ${work})
