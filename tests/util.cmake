pm_add_test(iUtilsTest LIBS pm_util)
