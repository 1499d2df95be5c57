# qm_scramble: the scrambled script form and the ScrambleKey setting. Pure code.
add_library(qm_scramble STATIC scramble.cpp)
target_include_directories(qm_scramble PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_scramble PUBLIC cxx_std_20)
