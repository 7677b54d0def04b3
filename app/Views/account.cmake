# The account: the place lists (shared with the billing address), the profile, the password, the settings.
target_sources(app PRIVATE
  Service/RemoteServicesPlaces.cpp
)
