# Each layer's library exports only its own headers: the build folder
# layer-include/<layer> holds one link, <layer> -> src/<layer>, and is the
# include folder the library hands on, so "<layer>/file.h" is found only by
# the targets that link that layer (the include-direction test checks it).
function(notionex_layer_include layer out)
    set(dir ${CMAKE_BINARY_DIR}/layer-include/${layer})
    if(NOT EXISTS ${dir}/${layer})
        file(MAKE_DIRECTORY ${dir})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${dir}/${layer} SYMBOLIC)
    endif()
    set(${out} ${dir} PARENT_SCOPE)
endfunction()
