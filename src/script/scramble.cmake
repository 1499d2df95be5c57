# qm_scramble: the scrambled script form.
