# qm_screen: video memory, presenters, key scripts, clock.
