pm_add_test(BaseFormTest LIBS pm_forms GUI)
