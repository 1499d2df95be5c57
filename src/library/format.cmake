# qm_libformat: product library records, volumes, the appended form, FindMember.
