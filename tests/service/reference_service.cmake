# A ctest fixture around the Windows test program: starts the Python reference
# service (with its test certificates) before the Wine run and stops it after.
# The program finds the service through the info file named in its environment.
set(LUMORA_SERVICE_SCRIPT ${CMAKE_SOURCE_DIR}/tools/reference-service/reference_service.py)
set(LUMORA_SERVICE_INFO ${CMAKE_BINARY_DIR}/reference-service.json)
add_test(NAME reference_service_start
  COMMAND python3 ${LUMORA_SERVICE_SCRIPT} --background --tls-dir ${CMAKE_BINARY_DIR}/test-tls
          --info-file ${LUMORA_SERVICE_INFO})
add_test(NAME reference_service_stop COMMAND python3 ${LUMORA_SERVICE_SCRIPT} --stop ${LUMORA_SERVICE_INFO})
set_tests_properties(reference_service_start PROPERTIES FIXTURES_SETUP reference_service TIMEOUT 120)
set_tests_properties(reference_service_stop PROPERTIES FIXTURES_CLEANUP reference_service)
set_tests_properties(wine PROPERTIES FIXTURES_REQUIRED reference_service
  ENVIRONMENT "LUMORA_REFERENCE_SERVICE_INFO=Z:${LUMORA_SERVICE_INFO}")
