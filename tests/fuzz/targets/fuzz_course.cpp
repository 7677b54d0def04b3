// The full course record with every nested record (chapters, lessons with quizzes, class, user...).
#include "FuzzSupport.h"
#include "Model/Course/CourseMain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto j = fuzz::decode(data, size);
    if (!j)
        return 0;
    fuzz::roundTrip<CourseMain>(*j, [](nlohmann::json& written) {
        written["reveiw"] = written["review"];
        written["instructors"] = written["user"];
    });
    return 0;
}
