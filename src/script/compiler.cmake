# qm_script: keyword table, compiler, argument forms.
