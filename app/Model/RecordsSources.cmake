# Sources of the record library, shared by app/Model/CMakeLists.txt and the clang-built fuzz project.
get_filename_component(VELLORA_RECORDS_APP_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(VELLORA_RECORDS_SOURCES
  ${VELLORA_RECORDS_APP_DIR}/utils/ValueKinds.cpp
  ${VELLORA_RECORDS_APP_DIR}/utils/ValueKindsText.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/User/User.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Quiz/Quiz.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Quiz/QuizStartModel.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Quiz/QuestionResultModel.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Quiz/MyQuizResultsModel.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Class/ClassData.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Course/CourseMain.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Cart/CartList.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Cart/Country.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Cart/MyAddress.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Cart/PaymentListModel.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Cart/StripeIntentResponse.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Cart/PayTMResponseModel.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Settings/Setting.cpp
  ${VELLORA_RECORDS_APP_DIR}/Model/Settings/Language.cpp
  ${VELLORA_RECORDS_APP_DIR}/NewControllerAndModels/Course.cpp
  ${VELLORA_RECORDS_APP_DIR}/NewControllerAndModels/Category.cpp
  ${VELLORA_RECORDS_APP_DIR}/NewControllerAndModels/MyClassModel.cpp
  ${VELLORA_RECORDS_APP_DIR}/NewControllerAndModels/MyQuizModel.cpp
  ${VELLORA_RECORDS_APP_DIR}/NewControllerAndModels/MyCourseModel.cpp
)

# The text readers use simdjson's SSE4.2/CLMUL kernel (every x86-64 processor since 2010); where the processor
# lacks it, the readers take the tree path instead (vk::textReaderAvailable).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set_source_files_properties(${VELLORA_RECORDS_APP_DIR}/utils/ValueKindsText.cpp PROPERTIES
    COMPILE_OPTIONS "-msse4.2;-mpclmul;-mpopcnt")
endif()
