# qm_survey: the machine survey (MachineProfile, DriveMap), the machine and
# drive queries, the boot-drive probe, DefineDrive and the drive report. It
# reaches the machine only through a SurveyPort; MachineSurveyPort answers
# from a Machine.
add_library(qm_survey STATIC
  ${CMAKE_CURRENT_LIST_DIR}/boot_drive_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/define_drive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drive_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drive_queries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drive_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_queries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_survey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_survey_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/survey_port.cpp
)
target_include_directories(qm_survey PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_survey PUBLIC cxx_std_20)
target_link_libraries(qm_survey PUBLIC qm_platform)
