# cmake -DCLI=<lximport> -DSAMPLES=<folder of the packed sample> -DOUT=<folder>
#       -P make_overview_batch.cmake
# A small migration for the overview's browser test, made by the CLI as an
# office makes one: returns in folders with hostile and non-ASCII names, one
# cut short (converted in part), one protected without its password (failed),
# a file that is no return; converted by lximport batch with review pages,
# which writes the overview beside its results file.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${OUT})
set(in ${OUT}/in)
file(MAKE_DIRECTORY "${in}/Øster & Co" "${in}/<img src=x onerror=alert(1)>" "${in}/李明 04" "${in}/José Niño")
set(ENV{SOURCE_DATE_EPOCH} 1767225600)
file(COPY_FILE ${SAMPLES}/sample-return.ret "${in}/Øster & Co/good.ret")
file(COPY_FILE ${SAMPLES}/sample-return.ret "${in}/<img src=x onerror=alert(1)>/hostile.ret")
file(COPY_FILE ${SAMPLES}/sample-return.ret "${in}/José Niño/2005.ret")
file(COPY_FILE ${SAMPLES}/sample-return-protected.ret "${in}/李明 04/locked.ret")
execute_process(COMMAND head -c 13600 ${SAMPLES}/sample-return.ret
                OUTPUT_FILE ${in}/cut.ret RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not cut the sample short")
endif()
file(WRITE ${in}/notes.txt "not a return\n")
# Named like a return, but empty: a person must see to it.
file(WRITE ${in}/empty.ret "")
# Relative paths, as an office gives them, from the folder of the results.
execute_process(
  COMMAND ${CLI} batch in -o out --results results.jsonl --report html --jobs 2
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 20 OR NOT EXISTS ${OUT}/results.html)
  message(FATAL_ERROR "lximport batch gave ${status} and no overview: ${out}${err}")
endif()
