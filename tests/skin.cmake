# The skin pictures, without Qt. pm_skin comes from app/skin, which the app adds.
if(TARGET pm_skin)
  pm_add_test(SkinTest LIBS pm_skin)
endif()
