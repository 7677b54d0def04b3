# The catalogue and the cart: controllers, the endpoints' operations, and their screens.
target_sources(app PRIVATE
  Controller/HomeController.cpp Controller/HomeController.h
  Controller/CartController.cpp Controller/CartController.h
  NewControllerAndModels/CourseByCategoryIdNewController.cpp NewControllerAndModels/CourseByCategoryIdNewController.h
  NewControllerAndModels/CourseKeys.cpp NewControllerAndModels/CourseKeys.h
  Service/RemoteServicesCatalogue.cpp
)

qt_target_qml_sources(app QML_FILES
  Views/Home/HomePage.qml
  Views/Home/SingleItemCard.qml
  Views/Home/StarCounter.qml
  Views/Home/LoadingSkeletonItem.qml
  Views/Home/Shimmer.qml
  Views/Home/CatalogueIcon.qml
  Views/Home/AllCourseView.qml
  Views/Home/FilterDrawer.qml
  Views/Home/CourseCategoryPage.qml
  Views/Home/CourseDetailsPage.qml
  Views/Home/CourseDetailsFlexilbleSpaceBar.qml
  Views/Home/DescriptionWidget.qml
  Views/Home/CurriculumWidget.qml
  Views/Home/ReviewWidget.qml
  Views/Home/ReviewSheet.qml
  Views/Cart/CartPage.qml
)
