pm_add_test(BaseFormTest LIBS pm_forms GUI)
pm_add_test(AboutTest LIBS pm_forms GUI)
