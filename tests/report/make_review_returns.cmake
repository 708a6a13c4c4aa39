# cmake -DCLI=<lximport> -DSAMPLES=<folder of the packed sample> -DPASSWORD=<file>
#       -DOUT=<folder> -P make_review_returns.cmake
# The review of real returns that the browser test reads, each as the JSON
# report and the page, made by the CLI as a user makes them: the bundled
# sample (protected), the sample cut short so that its data cannot be parsed
# and only the second part of the conversion runs, the sample with a wrong
# password, with none, and with its right password but a byte of its key
# block changed; and the sample once more, a day later.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
# Reports give this time, so that they do not change from run to run.
set(ENV{SOURCE_DATE_EPOCH} 1767225600)
execute_process(COMMAND head -c 13598 ${SAMPLES}/sample-return.ret
                OUTPUT_FILE ${OUT}/cut-short.ret RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not cut the sample short")
endif()
file(WRITE ${OUT}/wrong-password.txt "not the password\n")
# The key block is header bytes 15 to 70; byte 20 changed.
execute_process(COMMAND sh -c "cp \"$1\" \"$2\" && printf '\\377' | dd of=\"$2\" bs=1 seek=20 conv=notrunc status=none"
                        sh ${SAMPLES}/sample-return-protected.ret ${OUT}/damaged-key.ret
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not damage the sample's key block")
endif()

function(review name return)
  foreach(format json html)
    execute_process(
      COMMAND ${CLI} report ${return} -o ${OUT}/${name}.${format} ${ARGN}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT EXISTS ${OUT}/${name}.${format})
      message(FATAL_ERROR "lximport report wrote no ${name}.${format} (${status}): ${out}${err}")
    endif()
  endforeach()
endfunction()

review(sample ${SAMPLES}/sample-return-protected.ret "--password-file=${PASSWORD}")
review(partial ${OUT}/cut-short.ret)
# The same return reviewed a day later: the same values, another page.
set(ENV{SOURCE_DATE_EPOCH} 1767312000)
review(sample-later ${SAMPLES}/sample-return-protected.ret "--password-file=${PASSWORD}")
review(wrong-password ${SAMPLES}/sample-return-protected.ret "--password-file=${OUT}/wrong-password.txt")
review(no-password ${SAMPLES}/sample-return-protected.ret)
review(damaged-key ${OUT}/damaged-key.ret "--password-file=${PASSWORD}")
