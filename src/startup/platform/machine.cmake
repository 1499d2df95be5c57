# qm_platform: the DOS machine (files, drives, facts, environment, programs).
