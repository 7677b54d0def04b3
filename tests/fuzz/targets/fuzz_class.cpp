// The class family: the class record with its three meeting lists, single meetings, and the
// student's class list. The first byte chooses the reader; the rest is the JSON text.
#include "FuzzSupport.h"
#include "Model/Class/ClassData.h"
#include "NewControllerAndModels/MyClassModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto j = fuzz::decode(data + 1, size - 1);
    if (!j)
        return 0;
    switch (data[0] % 6) {
    case 0: fuzz::roundTrip<ClassData>(*j); break;
    case 1: fuzz::roundTrip<ZoomMeeting>(*j); break;
    case 2: fuzz::roundTrip<BbbMeeting>(*j); break;
    case 3: fuzz::roundTrip<JitsiMeeting>(*j); break;
    case 4: fuzz::roundTrip<MyClassModel>(*j); break;
    default: fuzz::readOnly([&] { (void)myClassModelsFromJson(*j); }); break;
    }
    return 0;
}
